#pragma once
// The "Data" log category of the data layer: the registry, the tab-separated reader and the
// game string table report damaged data and refused loads here. Registered on first use;
// main thread only.

#include <string_view>

#include "core/logging/Log.h"

namespace Data {

class DataLog {
public:
    DataLog() = delete;

    static int Category();

    template <Quendle::Core::FormatArgument... A>
    static void Warning(std::string_view message, const A&... args)
    {
        Quendle::Core::Logging::Log::Warning(Category(), message, args...);
    }
    template <Quendle::Core::FormatArgument... A>
    static void Error(std::string_view message, const A&... args)
    {
        Quendle::Core::Logging::Log::Error(Category(), message, args...);
    }
};

} // namespace Data
