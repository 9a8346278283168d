#pragma once
// Where the debug overrides find stored values (debug builds only). Load answers the
// stored text for one field, or nothing when none is stored for it. Released by deleting
// it. Main thread only.

#ifndef NDEBUG

#include "core/config/DebugConfig.h"

#include <optional>
#include <string>

namespace Quendle::Core::Settings {

class IDebugConfigReader {
public:
    virtual ~IDebugConfigReader() = default;
    virtual std::optional<std::string> Load(const DebugConfig::Value& value) = 0;
};

} // namespace Quendle::Core::Settings

#endif
