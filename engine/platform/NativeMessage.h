#pragma once
// A message from native code to a scene object: the object's name, the method to call on
// its components and at most one text argument. Small copyable value type.

#include <optional>
#include <string>

namespace Engine {

struct NativeMessage {
    std::string objectName;
    std::string method;
    // None for handlers that take no argument.
    std::optional<std::string> argument;

    bool operator==(const NativeMessage&) const = default;
};

} // namespace Engine
