/*
 * Turns native values into readable text, reads text arguments that may be null, and builds the
 * error for arguments that do not fit.
 */
#include "engine/platform/NativeValue.h"

#include <charconv>

namespace Engine {

std::string DescribeNative(const NativeValue& value)
{
    // One overload per alternative of NativeValue; std::visit picks by the type held, so the bool
    // true prints as true and not as 1.
    struct Describer {
        std::string operator()(std::monostate) const { return "void"; }
        std::string operator()(std::nullptr_t) const { return "null"; }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
        std::string operator()(int number) const { return std::to_string(number); }
        std::string operator()(float number) const
        {
            char digits[32];
            const auto result = std::to_chars(digits, digits + sizeof digits, number);
            // to_chars writes no terminating zero, so the end pointer it returns bounds the text.
            return std::string(digits, result.ptr);
        }
        std::string operator()(const std::string& text) const { return "\"" + text + "\""; }
        std::string operator()(NativeRef ref) const { return "#" + std::to_string(ref.id); }
    };
    return std::visit(Describer{}, value);
}

bool NativeStringArgument(std::span<const NativeValue> arguments, std::size_t index, std::optional<std::string>& out)
{
    if (index >= arguments.size()) {
        return false;
    }
    // A null string counts as a match: out is emptied and the answer is true. On false, out keeps
    // what it held.
    if (std::holds_alternative<std::nullptr_t>(arguments[index])) {
        out.reset();
        return true;
    }
    if (const std::string* text = std::get_if<std::string>(&arguments[index])) {
        out = *text;
        return true;
    }
    return false;
}

NativeResult BadNativeArguments(std::string_view className, std::string_view member)
{
    return NativeResult::Failure("BadArguments",
                                 std::string(className) + "." + std::string(member) + ": arguments do not match");
}

} // namespace Engine
