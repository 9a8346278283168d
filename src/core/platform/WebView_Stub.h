#pragma once
// A web view that never shows anything: every operation does nothing. No state.

#include "core/platform/IWebViewPlatform.h"

namespace Quendle::Core::Platform {

class WebView_Stub final : public IWebViewPlatform {
public:
    void Show() override {}
    void Hide() override {}
    void Load(const std::string&) override {}
    void ScrollEnabled(bool) override {}
    void Dispose() override {}
};

} // namespace Quendle::Core::Platform
