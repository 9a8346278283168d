#pragma once
// Values crossing the native bridge, and the answer of one native call.
//
// A NativeValue is an argument or an answer: nothing (the answer of a void method), a null
// string, bool, int, float, text, or a reference to a native class or object held by the
// bridge. A NativeResult is either a value or the error the native side raised (unknown
// class or method, wrong arguments, an exception inside the native code); callers test it
// instead of catching. Small copyable value types.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace Engine {

// A class or object held by the bridge; 0 is no reference.
struct NativeRef {
    std::uint64_t id = 0;

    explicit operator bool() const { return id != 0; }
    bool operator==(const NativeRef&) const = default;
};

using NativeValue = std::variant<std::monostate, std::nullptr_t, bool, int, float, std::string, NativeRef>;

// Readable form for logs and recorded calls: "text" quoted, null, true, 3, 0.5, #7, void.
std::string DescribeNative(const NativeValue& value);

struct NativeError {
    // What kind of failure: "ClassNotFound", "NoSuchMethod", "NoSuchField", "BadArguments",
    // "InstantiationFailed", "NativeException" or a name the native side gave.
    std::string type;
    std::string message;

    bool operator==(const NativeError&) const = default;
};

class NativeResult {
public:
    // A void answer.
    NativeResult() = default;
    NativeResult(NativeValue value) : m_value(std::move(value)) {}
    static NativeResult Failure(std::string type, std::string message)
    {
        NativeResult result;
        result.m_error = NativeError{std::move(type), std::move(message)};
        return result;
    }

    bool IsOk() const { return !m_error.has_value(); }
    explicit operator bool() const { return IsOk(); }
    const std::optional<NativeError>& Error() const { return m_error; }
    const NativeValue& Value() const { return m_value; }

    // The answer as T, or none when the call failed or answered another type. A null
    // string reads as none for std::string.
    template <typename T>
    std::optional<T> As() const
    {
        if (m_error) {
            return std::nullopt;
        }
        if (const T* value = std::get_if<T>(&m_value)) {
            return *value;
        }
        return std::nullopt;
    }

private:
    NativeValue m_value;
    std::optional<NativeError> m_error;
};

// Reads argument `index` as T for a desktop class; false when it is missing or of another type.
template <typename T>
bool NativeArgument(std::span<const NativeValue> arguments, std::size_t index, T& out)
{
    if (index >= arguments.size()) {
        return false;
    }
    const T* value = std::get_if<T>(&arguments[index]);
    if (value == nullptr) {
        return false;
    }
    out = *value;
    return true;
}

// A text argument that may be a null string (none).
bool NativeStringArgument(std::span<const NativeValue> arguments, std::size_t index, std::optional<std::string>& out);

NativeResult BadNativeArguments(std::string_view className, std::string_view member);

} // namespace Engine
