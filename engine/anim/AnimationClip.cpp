/*
 * Builds animation clips from checked tracks and events, and works out a track's value at a given
 * time. Adding a track or an event returns an empty string on success or an error text, and a
 * rejected one leaves the clip unchanged. Sampling relies on what those checks establish: a bound
 * property, at least one key, and keys in time order. The clip's length grows to cover what is
 * added until it is set by hand. LocalTime turns a running time into one within that length,
 * suitable for sampling.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

// Turns progress between two keys, 0 to 1, into a blend weight. The Hermite case is there for
// completeness, as Sample computes that curve itself.
float Eased(Ease ease, float u) noexcept
{
    switch (ease) {
    case Ease::Constant:
        return 0.0f;
    case Ease::Linear:
    case Ease::Hermite:
        return u;
    case Ease::EaseIn:
        return u * u * u;
    case Ease::EaseOut: {
        const float v = 1.0f - u;
        return 1.0f - v * v * v;
    }
    case Ease::EaseInOut: {
        // The two halves mirror each other and meet at 0.5: progress 0.25 gives 0.0625 and
        // progress 0.75 gives 0.9375.
        if (u < 0.5f)
            return 4.0f * u * u * u;
        const float v = -2.0f * u + 2.0f;
        return 1.0f - v * v * v / 2.0f;
    }
    }
    return u;
}

} // namespace

// The match is exact and case-sensitive; any other name gives no value, so the caller decides what
// to do with it.
std::optional<Ease> EaseFromName(std::string_view name) noexcept
{
    if (name == "constant")
        return Ease::Constant;
    if (name == "linear")
        return Ease::Linear;
    if (name == "easeIn")
        return Ease::EaseIn;
    if (name == "easeOut")
        return Ease::EaseOut;
    if (name == "easeInOut")
        return Ease::EaseInOut;
    if (name == "hermite")
        return Ease::Hermite;
    return std::nullopt;
}

// The caller's buffer needs room for the property's channels, or for one float if the track is
// unbound. With no keys the buffer is left untouched. Times before the first key or after the last
// hold that key's value.
void AnimationTrack::Sample(float time, float* out) const noexcept
{
    const std::size_t channels = binding != nullptr ? binding->channels : 1;
    if (keys.empty())
        return;
    // The first key later than `time`.
    const auto later =
        std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& key) { return t < key.time; });
    if (later == keys.begin()) {
        std::copy_n(keys.front().value.begin(), channels, out);
        return;
    }
    // The last key at or before the time. Where two keys share a time, the second is taken, which
    // lets a track jump at that instant.
    const Keyframe& a = *(later - 1);
    if (later == keys.end() || a.ease == Ease::Constant || (binding != nullptr && binding->discrete)) {
        std::copy_n(a.value.begin(), channels, out);
        return;
    }
    const Keyframe& b = *later;
    const float span = b.time - a.time;
    // With keys in order the span is above zero here, since the next key is strictly later than
    // the time; the test keeps the division from ever using zero.
    const float u = span > 0.0f ? (time - a.time) / span : 1.0f;
    if (a.ease == Ease::Hermite) {
        // Tangents are slopes per second, so they are scaled by the span. Going from 0 to 10 over
        // 2 seconds with flat tangents gives 5 halfway; an outgoing tangent of 4 adds 0.125 * 2 *
        // 4 = 1 and gives 6.
        const float u2 = u * u;
        const float u3 = u2 * u;
        const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
        const float h10 = u3 - 2.0f * u2 + u;
        const float h01 = -2.0f * u3 + 3.0f * u2;
        const float h11 = u3 - u2;
        for (std::size_t c = 0; c < channels; ++c)
            out[c] = h00 * a.value[c] + h10 * span * a.outTangent[c] + h01 * b.value[c] + h11 * span * b.inTangent[c];
        return;
    }
    // The earlier key's ease shapes the whole stretch up to the next key. With EaseIn, halfway
    // from 0 to 8 the weight is 0.125 and the result is 1.
    const float w = Eased(a.ease, u);
    for (std::size_t c = 0; c < channels; ++c)
        out[c] = a.value[c] + (b.value[c] - a.value[c]) * w;
}

// A negative or non-finite length is ignored and the old one stays. Once a length is accepted,
// later tracks and events no longer extend the clip, even past its end.
void AnimationClip::SetLength(float seconds) noexcept
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
        return;
    m_length = seconds;
    m_lengthSet = true;
}

std::string AnimationClip::AddTrack(AnimationTrack track)
{
    // Looked up once here and kept as a pointer, so a property must be registered before a track
    // that uses it is added. Any binding already in the track is overwritten.
    track.binding = AnimatedProperties::Find(track.component, track.property);
    if (track.binding == nullptr) {
        const std::string names = AnimatedProperties::NamesOf(track.component);
        return "no animated property '" + track.property + "' on " +
               (track.component.empty() ? std::string("the object") : "'" + track.component + "'") +
               (names.empty() ? std::string() : " (it has: " + names + ")");
    }
    if (track.keys.empty())
        return "a track needs at least one key";
    for (std::size_t i = 0; i < track.keys.size(); ++i) {
        const float t = track.keys[i].time;
        if (!std::isfinite(t) || t < 0.0f)
            return "key " + std::to_string(i) + " has a negative or non-finite time";
        // Equal times are allowed; only a step backwards is refused, as Sample's binary search
        // needs sorted keys.
        if (i > 0 && t < track.keys[i - 1].time)
            return "key " + std::to_string(i) + " comes before the key ahead of it";
        for (float v : track.keys[i].value) {
            if (!std::isfinite(v))
                return "key " + std::to_string(i) + " has a non-finite value";
        }
    }
    // The keys are sorted, so the last one holds the track's end. A track ending at 1.5 added
    // after one ending at 2 leaves the length at 2.
    if (!m_lengthSet)
        m_length = std::max(m_length, track.keys.back().time);
    m_tracks.push_back(std::move(track));
    return {};
}

std::string AnimationClip::AddEvent(AnimationEvent event)
{
    if (!std::isfinite(event.time) || event.time < 0.0f)
        return "an event needs a time of 0 or more";
    if (event.method.empty())
        return "an event needs a method name";
    if (!m_lengthSet)
        m_length = std::max(m_length, event.time);
    // Events may be added in any order and are kept sorted. Inserting after those with the same
    // time keeps them in the order they were added.
    const auto after = std::upper_bound(m_events.begin(), m_events.end(), event.time,
                                        [](float t, const AnimationEvent& e) { return t < e.time; });
    m_events.insert(after, std::move(event));
    return {};
}

float AnimationClip::LocalTime(float seconds) const noexcept
{
    // Written as a negated test so that a length of zero is caught before it reaches fmod.
    if (!(m_length > 0.0f))
        return 0.0f;
    if (m_loop) {
        // With a length of 2, the time 5 becomes 1 and -0.5 becomes 1.5, as fmod keeps the sign of
        // its first argument. Exactly 2 wraps to 0, while a clip that does not loop stays at 2.
        const float wrapped = std::fmod(seconds, m_length);
        return wrapped < 0.0f ? wrapped + m_length : wrapped;
    }
    return std::clamp(seconds, 0.0f, m_length);
}

} // namespace Engine
