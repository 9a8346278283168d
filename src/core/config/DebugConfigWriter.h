#pragma once
// What an on-device settings editor implements to present the tree of debug settings
// (debug builds only): one operation per node kind. Walking a group's children is the
// writer's business. Released by deleting it. Main thread only.

#ifndef NDEBUG

#include "core/config/DebugConfig.h"

namespace Quendle::Core::Settings {

class IDebugConfigWriter {
public:
    virtual ~IDebugConfigWriter() = default;
    virtual void Save(DebugConfig::Screen& screen) = 0;
    virtual void Save(DebugConfig::Group& group) = 0;
    virtual void Save(DebugConfig::Value& value) = 0;
};

} // namespace Quendle::Core::Settings

#endif
