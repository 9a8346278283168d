#pragma once
// The configuration of one log category for one kind of logger. A placeholder is a
// default declared in code; a configured entry of the same category name replaces it.

#include <memory>
#include <string>

#include "core/logging/LogLevel.h"

namespace Quendle::Core::Logging {

class ILogConfig {
public:
    virtual ~ILogConfig() = default;

    // The category's name, the key of the registry (compared exactly).
    virtual const std::string& CategoryName() const = 0;
    virtual LogLevel EnabledLogLevels() const = 0;
    virtual bool PlaceHolder() const = 0;
    virtual std::unique_ptr<ILogConfig> Clone() const = 0;

protected:
    ILogConfig() = default;
    ILogConfig(const ILogConfig&) = default;
    ILogConfig& operator=(const ILogConfig&) = default;
};

} // namespace Quendle::Core::Logging
