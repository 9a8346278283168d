#pragma once
// The properties an animation clip may key, by component type and property name.
//
// A property is a small vector of floats (1 to 4 channels) that an animator reads when a
// cross-fade begins and writes every time it samples. Object properties ("active",
// "localPosition", "localScale", "rotation") belong to the scene object itself and are
// found under the empty type name; component properties are found under the component's
// full dotted type name ("Engine.UI.Image" / "alpha"). A discrete property (the active
// flag) is never interpolated: it takes each key's value until the next key, and in a
// cross-fade it takes the target's value at once.
//
// The engine's own widgets register theirs on first use; any other component type may
// register more with Register (its full type name, a property name, its channels and the
// read and write functions, which receive the owning object or component). Registering
// the same (type, property) again replaces the entry. Entries live until the process
// ends, so pointers returned by Find stay valid. Main thread only.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class Object;

struct AnimatedProperty {
    std::string type;
    std::string name;
    std::size_t channels = 1;
    bool discrete = false;
    std::function<void(const Object&, float* values)> read;
    std::function<void(Object&, const float* values)> write;
};

class AnimatedProperties {
public:
    static constexpr std::size_t c_maxChannels = 4;

    static const AnimatedProperty& Register(AnimatedProperty property);
    // The property `name` of `type` (empty for the scene object's own), or null.
    static const AnimatedProperty* Find(std::string_view type, std::string_view name);
    // The names registered under `type`, comma-separated, for error texts.
    static std::string NamesOf(std::string_view type);
};

} // namespace Engine
