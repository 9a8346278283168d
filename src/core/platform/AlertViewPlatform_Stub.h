#pragma once
// An alert dialog that never shows: every call does nothing and IsVisible is false.
// No state; any thread.

#include "core/platform/IAlertViewPlatform.h"

namespace Quendle::Core::Platform {

class AlertViewPlatform_Stub final : public IAlertViewPlatform {
public:
    void Initialise(const std::string&) override {}
    void Show(const std::optional<std::string>&, const std::optional<std::string>&, const std::optional<std::string>&,
              const std::optional<std::string>&, const std::optional<std::string>&, bool) override
    {
    }
    bool IsVisible() override { return false; }
    void Hide() override {}
};

} // namespace Quendle::Core::Platform
