#pragma once
// A debug-override reader that has nothing stored (debug builds only).

#ifndef NDEBUG

#include "core/config/DebugConfigReader.h"

namespace Quendle::Core::Settings {

class DebugConfigReader_Stub final : public IDebugConfigReader {
public:
    std::optional<std::string> Load(const DebugConfig::Value&) override { return std::nullopt; }
};

} // namespace Quendle::Core::Settings

#endif
