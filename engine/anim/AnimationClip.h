#pragma once
// An animation clip: keyed property tracks and named events on one timeline.
//
// A track keys one animated property (AnimatedProperty.h) of the object at `path` below
// the animator's object ("" is that object itself; "A/B" the first child named A, then
// its first child named B), on that object itself (empty component) or on its first
// component of the given full type name. Keys hold one value per channel; between two
// keys the curve runs as the earlier key's ease says: constant (hold), linear, ease in,
// ease out or ease in-out (cubic), or Hermite with the earlier key's out tangent and the
// later key's in tangent (units per second). Before the first key a track holds the first
// value, after the last key the last value. A discrete property always holds.
//
// Events call a method by name, with at most one argument, on the components of the
// animator's object; an event fires once each time playback crosses its time (see
// Animator.h). The clip's length is the last key or event time unless set; a looping clip
// wraps its play time into [0, length), a non-looping one stops at its length.
//
// AddTrack refuses an unknown property, a track without keys and keys out of time order,
// answering why; AddEvent refuses a negative or non-finite time. A clip is built once and
// then shared read-only (std::shared_ptr<const AnimationClip>) by the graphs that play it.

#include "engine/anim/AnimatedProperty.h"
#include "engine/core/MethodRegistry.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class Ease { Constant, Linear, EaseIn, EaseOut, EaseInOut, Hermite };

// "constant", "linear", "easeIn", "easeOut", "easeInOut", "hermite".
std::optional<Ease> EaseFromName(std::string_view name) noexcept;

using ChannelValues = std::array<float, AnimatedProperties::c_maxChannels>;

struct Keyframe {
    float time = 0.0f;
    ChannelValues value{};
    // How the curve runs from this key to the next.
    Ease ease = Ease::Linear;
    ChannelValues inTangent{};
    ChannelValues outTangent{};
};

struct AnimationTrack {
    std::string path;
    std::string component;
    std::string property;
    std::vector<Keyframe> keys;
    // Set by AnimationClip::AddTrack.
    const AnimatedProperty* binding = nullptr;

    // The track's value at `time` (clip time), one float per channel of its property.
    void Sample(float time, float* out) const noexcept;
};

struct AnimationEvent {
    float time = 0.0f;
    std::string method;
    ArgumentValue argument;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name = {}) : m_name(std::move(name)) {}

    const std::string& name() const noexcept { return m_name; }
    bool loop() const noexcept { return m_loop; }
    void SetLoop(bool loop) noexcept { m_loop = loop; }
    float length() const noexcept { return m_length; }
    // A length shorter than a key or event is allowed: later keys are never reached.
    void SetLength(float seconds) noexcept;

    // Empty on success, else the reason the track was refused.
    std::string AddTrack(AnimationTrack track);
    std::string AddEvent(AnimationEvent event);

    const std::vector<AnimationTrack>& tracks() const noexcept { return m_tracks; }
    // In time order; events at the same time keep the order they were added in.
    const std::vector<AnimationEvent>& events() const noexcept { return m_events; }

    // Where play time `seconds` falls in the clip: wrapped when looping, else clamped.
    float LocalTime(float seconds) const noexcept;

private:
    std::string m_name;
    bool m_loop = false;
    bool m_lengthSet = false;
    float m_length = 0.0f;
    std::vector<AnimationTrack> m_tracks;
    std::vector<AnimationEvent> m_events;
};

} // namespace Engine
