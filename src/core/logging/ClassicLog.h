#pragma once
// An older logging shim much game code still calls: every call accepts its message and
// arguments and does nothing, at no cost beyond the call.

#include <span>
#include <string_view>

#include "core/pools/FormatArg.h"

namespace Quendle::Core {

class ClassicLog {
public:
    ClassicLog() = delete;

    template <FormatArgument... A>
    static void Debug(std::string_view, const A&...) {}
    template <FormatArgument... A>
    static void Info(std::string_view, const A&...) {}
    template <FormatArgument... A>
    static void Warning(std::string_view, const A&...) {}
    template <FormatArgument... A>
    static void Error(std::string_view, const A&...) {}

    static void Debug(std::string_view, std::span<const FormatArg>) {}
    static void Info(std::string_view, std::span<const FormatArg>) {}
    static void Warning(std::string_view, std::span<const FormatArg>) {}
    static void Error(std::string_view, std::span<const FormatArg>) {}
};

} // namespace Quendle::Core
