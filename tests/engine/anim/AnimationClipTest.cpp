/*
 * Samples single animation tracks and checks how a clip finds its length, maps time when looping,
 * and refuses bad input. AddTrack and AddEvent return an empty string on success and a reason
 * otherwise, so the tests compare with "" before they read tracks().
 */
#include "engine/anim/AnimationClip.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Gives all components of the key the same value and leaves the tangents at their defaults.
Engine::Keyframe Key(float time, float value, Engine::Ease ease = Engine::Ease::Linear)
{
    Engine::Keyframe key;
    key.time = time;
    key.value.fill(value);
    key.ease = ease;
    return key;
}

// A track with a valid target, so whether a clip accepts it depends on the keys alone.
Engine::AnimationTrack AlphaTrack(std::vector<Engine::Keyframe> keys)
{
    Engine::AnimationTrack track;
    track.path = "Panel";
    track.component = "Engine.UI.Image";
    track.property = "alpha";
    track.keys = std::move(keys);
    return track;
}

TEST(AnimationClipTest, CurvesFollowTheEarlierKeysEase)
{
    struct Case {
        Engine::Ease ease;
        float time;
        float expected;
    };
    // From 0 at t=1 to 8 at t=3, so u = (t - 1) / 2.
    const Case cases[] = {
        {Engine::Ease::Linear, 0.0f, 0.0f},      {Engine::Ease::Linear, 2.0f, 4.0f},
        {Engine::Ease::Linear, 3.0f, 8.0f},      {Engine::Ease::Linear, 9.0f, 8.0f},
        {Engine::Ease::Constant, 2.9f, 0.0f},    {Engine::Ease::Constant, 3.0f, 8.0f},
        {Engine::Ease::EaseIn, 2.0f, 1.0f},      {Engine::Ease::EaseOut, 2.0f, 7.0f},
        {Engine::Ease::EaseInOut, 1.5f, 0.5f},   {Engine::Ease::EaseInOut, 2.0f, 4.0f},
        {Engine::Ease::EaseInOut, 2.5f, 7.5f},   {Engine::Ease::Hermite, 2.0f, 4.0f},
    };
    // Halfway, u = 0.5: EaseIn gives 8 * 0.5^3 = 1 and EaseOut 8 * (1 - 0.5^3) = 7. EaseInOut at
    // t=1.5 has u = 0.25, so 8 * 4 * 0.25^3 = 0.5. Outside the keys the nearest key's value holds.
    for (const Case& c : cases) {
        Engine::AnimationClip clip("c");
        ASSERT_EQ(clip.AddTrack(AlphaTrack({Key(1.0f, 0.0f, c.ease), Key(3.0f, 8.0f)})), "");
        // Starts at a value that no case expects, so a Sample that writes nothing is noticed.
        float value = -1.0f;
        clip.tracks()[0].Sample(c.time, &value);
        EXPECT_NEAR(value, c.expected, 1e-4f) << "ease " << static_cast<int>(c.ease) << " at " << c.time;
    }
}

TEST(AnimationClipTest, HermiteUsesTheOutAndInTangents)
{
    Engine::Keyframe a = Key(0.0f, 0.0f, Engine::Ease::Hermite);
    // The second key stays linear; the segment takes its ease from the first one.
    Engine::Keyframe b = Key(1.0f, 0.0f);
    a.outTangent.fill(4.0f);
    b.inTangent.fill(-4.0f);
    Engine::AnimationClip clip;
    ASSERT_EQ(clip.AddTrack(AlphaTrack({a, b})), "");
    float value = 0.0f;
    // h10(0.5) * 4 + h11(0.5) * -4 = 0.125 * 4 + 0.125 * 4.
    clip.tracks()[0].Sample(0.5f, &value);
    EXPECT_NEAR(value, 1.0f, 1e-5f);
}

TEST(AnimationClipTest, ADiscretePropertyHoldsAndTheLengthFollowsKeysAndEvents)
{
    Engine::AnimationClip clip;
    Engine::AnimationTrack active;
    active.property = "active";
    active.keys = {Key(0.0f, 0.0f), Key(0.5f, 1.0f)};
    ASSERT_EQ(clip.AddTrack(active), "");
    float value = 0.0f;
    clip.tracks()[0].Sample(0.45f, &value);
    // Interpolation would give 0.9 here; an on/off property keeps the earlier key's value until
    // the next key at 0.5.
    EXPECT_EQ(value, 0.0f);
    EXPECT_FLOAT_EQ(clip.length(), 0.5f);
    ASSERT_EQ(clip.AddEvent({0.75f, "Done", {}}), "");
    EXPECT_FLOAT_EQ(clip.length(), 0.75f);

    clip.SetLoop(true);
    // Looping takes off whole lengths, 1.0 - 0.75 = 0.25; without a loop the time stops at the
    // end, 0.75.
    EXPECT_NEAR(clip.LocalTime(1.0f), 0.25f, 1e-6f);
    clip.SetLoop(false);
    EXPECT_FLOAT_EQ(clip.LocalTime(1.0f), 0.75f);
}

TEST(AnimationClipTest, BadTracksAndEventsAreRefusedWithAReason)
{
    Engine::AnimationClip clip;
    EXPECT_NE(clip.AddTrack(AlphaTrack({})).find("at least one key"), std::string::npos);
    EXPECT_NE(clip.AddTrack(AlphaTrack({Key(1.0f, 0.0f), Key(0.5f, 1.0f)})).find("before"), std::string::npos);
    Engine::AnimationTrack unknown = AlphaTrack({Key(0.0f, 0.0f)});
    unknown.property = "opacity";
    const std::string reason = clip.AddTrack(unknown);
    EXPECT_NE(reason.find("'opacity'"), std::string::npos);
    // The reason also names properties that would have been accepted.
    EXPECT_NE(reason.find("fillAmount"), std::string::npos) << reason;
    EXPECT_NE(clip.AddTrack(AlphaTrack({Key(NAN, 0.0f)})), "");
    EXPECT_NE(clip.AddEvent({-1.0f, "Done", {}}), "");
    EXPECT_NE(clip.AddEvent({0.0f, "", {}}), "");
    // A refused track or event leaves nothing behind in the clip.
    EXPECT_TRUE(clip.tracks().empty());
    EXPECT_TRUE(clip.events().empty());
}

} // namespace
