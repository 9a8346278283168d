/*
 * Tests the wrappers NativeClass and NativeObject, which take a shared bridge and hold references
 * on it while they live. One bridge logs each request as text and replies from a script; the other
 * runs C++ callables registered under a class name. Failures come back as a NativeResult carrying
 * an error type and message, so the tests inspect results instead of catching exceptions. The last
 * test links a Reachability to a registered class and follows a connectivity change from poll to
 * posted message.
 */
#include "engine/platform/DesktopNativeBridge.h"
#include "engine/platform/DesktopNetworkStateReceiver.h"
#include "engine/platform/NativeClass.h"
#include "engine/platform/NativeObject.h"
#include "engine/platform/RecordingNativeBridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace Engine {
namespace {

using ::testing::ElementsAre;

TEST(RecordingNativeBridgeTest, RecordsCallOrderAndAnswersFromTheScript)
{
    auto bridge = std::make_shared<RecordingNativeBridge>();
    bridge->Answer("com.quendle.AlertView", "IsVisible", NativeValue(true));
    // Answers for one method queue up and are used in order, and the last one stays in force. With
    // true then false scripted, three calls to IsVisible below give true, false, false.
    bridge->Answer("com.quendle.AlertView", "IsVisible", NativeValue(false));
    bridge->Answer("com.quendle.Utilities", "DoesGooglePlayServicesExist",
                   NativeResult::Failure("NativeException", "no services"));
    {
        // The wrappers live in an inner block so that their releases happen before the final
        // checks on the bridge.
        NativeClass utilities("com.quendle.Utilities", bridge);
        const NativeResult exists = utilities.CallStatic("DoesGooglePlayServicesExist");
        ASSERT_TRUE(exists.Error().has_value());
        EXPECT_EQ(exists.Error()->message, "no services");
        // Reading a value out of a failed result gives an empty optional, not a default such as
        // false.
        EXPECT_FALSE(exists.As<bool>().has_value());

        NativeObject alert = NativeObject::Create("com.quendle.AlertView", {}, bridge);
        ASSERT_TRUE(alert.IsValid());
        // Mixes the argument kinds to fix how the log prints them: strings in quotes, nullptr as
        // null, 0.5f as 0.5. Show has no scripted answer, and the call is logged all the same.
        alert.Call("Show", {std::string("Title"), nullptr, std::string("OK"), true, 0.5f, 3});
        EXPECT_EQ(alert.Call("IsVisible").As<bool>(), true);
        EXPECT_EQ(alert.Call("IsVisible").As<bool>(), false);
        EXPECT_EQ(alert.Call("IsVisible").As<bool>(), false);
        // One reference for the class and one for the object.
        EXPECT_EQ(bridge->HeldReferences(), 2u);
    }
    EXPECT_EQ(bridge->HeldReferences(), 0u);
    // ElementsAre checks both order and count, so an extra bridge request would fail here. The
    // releases come last and reversed, because C++ destroys alert, declared second, before
    // utilities.
    EXPECT_THAT(bridge->Calls(), ElementsAre("FindClass com.quendle.Utilities",
                                             "CallStatic com.quendle.Utilities.DoesGooglePlayServicesExist()",
                                             "NewObject com.quendle.AlertView()",
                                             "Call com.quendle.AlertView.Show(\"Title\", null, \"OK\", true, 0.5, 3)",
                                             "Call com.quendle.AlertView.IsVisible()",
                                             "Call com.quendle.AlertView.IsVisible()",
                                             "Call com.quendle.AlertView.IsVisible()",
                                             "Release com.quendle.AlertView", "Release com.quendle.Utilities"));
}

TEST(RecordingNativeBridgeTest, MissingClassAnswersItsErrorOnEveryCall)
{
    auto bridge = std::make_shared<RecordingNativeBridge>();
    bridge->MissingClass("com.quendle.Parameters");
    const NativeClass parameters("com.quendle.Parameters", bridge);
    EXPECT_FALSE(parameters.IsValid());
    const NativeResult answer = parameters.CallStatic("getCarrier");
    ASSERT_TRUE(answer.Error().has_value());
    EXPECT_EQ(answer.Error()->type, "ClassNotFound");
    // The failed lookup is the sole entry: CallStatic on an invalid class replies with the stored
    // error and does not reach the bridge.
    EXPECT_THAT(bridge->Calls(), ElementsAre("FindClass com.quendle.Parameters"));

    const NativeObject view = NativeObject::Create("com.quendle.Parameters", {}, bridge);
    EXPECT_FALSE(view.IsValid());
    // The object keeps the error from its failed creation and returns it for later calls, so
    // callers may skip IsValid and still get the real cause.
    EXPECT_EQ(view.Call("remove").Error()->type, "ClassNotFound");
}

// A native object with state of its own, used to show that calls through one handle reach the same
// instance. Invoke selects the method by name, and an unknown name is an ordinary failure result,
// not an exception.
class Counter final : public NativeInstance {
public:
    NativeResult Invoke(std::string_view method, std::span<const NativeValue> arguments) override
    {
        if (method == "Add") {
            int amount = 0;
            // The total changes only after the argument has been read as an int, so a rejected
            // call leaves it as it was.
            if (!NativeArgument(arguments, 0, amount)) {
                return BadNativeArguments("test.Counter", method);
            }
            m_total += amount;
            return NativeValue(m_total);
        }
        if (method == "Explode") {
            // Thrown on purpose: the bridge has to catch it and turn it into a NativeException
            // error whose message starts with class and method.
            throw std::runtime_error("boom");
        }
        return NativeResult::Failure("NoSuchMethod", std::string(method));
    }

private:
    int m_total = 0;
};

TEST(DesktopNativeBridgeTest, CallsRegisteredClassesAndTurnsFailuresIntoErrors)
{
    auto bridge = std::make_shared<DesktopNativeBridge>();
    NativeClassDefinition definition;
    definition.staticMethods.emplace("Echo", [](std::span<const NativeValue> arguments) -> NativeResult {
        // The optional keeps null apart from a wrong type. A null argument succeeds and leaves
        // text empty, while the integer 3 makes the read fail and gives BadArguments.
        std::optional<std::string> text;
        if (!NativeStringArgument(arguments, 0, text)) {
            return BadNativeArguments("test.Counter", "Echo");
        }
        return text ? NativeValue(*text) : NativeValue(nullptr);
    });
    definition.staticFields.emplace("version", [] { return NativeResult(NativeValue(7)); });
    // Builds a new Counter for each object created, so totals are not shared between objects.
    definition.constructor = [](std::span<const NativeValue>) { return std::make_unique<Counter>(); };
    bridge->RegisterClass("test.Counter", std::move(definition));

    {
        const NativeClass counterClass("test.Counter", bridge);
        EXPECT_EQ(counterClass.CallStatic("Echo", {std::string("hi")}).As<std::string>(), "hi");
        EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(counterClass.CallStatic("Echo", {nullptr}).Value()));
        EXPECT_EQ(counterClass.CallStatic("Echo", {3}).Error()->type, "BadArguments");
        EXPECT_EQ(counterClass.CallStatic("Missing").Error()->type, "NoSuchMethod");
        EXPECT_EQ(counterClass.GetStatic("version").As<int>(), 7);
        EXPECT_EQ(counterClass.GetStatic("other").Error()->type, "NoSuchField");

        NativeObject counter = NativeObject::Create("test.Counter", {}, bridge);
        EXPECT_EQ(counter.Call("Add", {2}).As<int>(), 2);
        // Gives 5 because the 2 from the previous call is still in the instance.
        EXPECT_EQ(counter.Call("Add", {3}).As<int>(), 5);
        const NativeResult exploded = counter.Call("Explode");
        ASSERT_TRUE(exploded.Error().has_value());
        EXPECT_EQ(exploded.Error()->type, "NativeException");
        EXPECT_EQ(exploded.Error()->message, "test.Counter.Explode: boom");
        // Still two, class and counter: a method that throws does not cost the object its
        // reference.
        EXPECT_EQ(bridge->HeldReferences(), 2u);
        counter.Reset();
        // After Reset the wrapper has no instance behind it, so the call is answered with an
        // error.
        EXPECT_EQ(counter.Call("Add", {1}).Error()->type, "InvalidHandle");
    }
    EXPECT_EQ(bridge->HeldReferences(), 0u);
    EXPECT_EQ(NativeClass("test.Unknown", bridge).CallStatic("Echo").Error()->type, "ClassNotFound");
    EXPECT_EQ(NativeObject::Create("test.Unknown", {}, bridge).Error()->type, "ClassNotFound");
}

TEST(DesktopNetworkStateReceiverTest, AnswersReachabilityAndPostsChangesToTheReceiver)
{
    bool up = true;
    // The probe reads up by reference, so the test changes the network simply by assigning to it.
    Reachability reachability([&] { return up; });
    std::vector<NativeMessage> posted;
    auto bridge = std::make_shared<DesktopNativeBridge>();
    DesktopNetworkStateReceiver::Register(*bridge, reachability, [&](NativeMessage message) {
        posted.push_back(std::move(message));
    });

    // Held by pointer so that the wrapper can be destroyed before the bridge, at a chosen point in
    // the test.
    auto receiver = std::make_unique<NativeClass>(DesktopNetworkStateReceiver::c_className, bridge);
    EXPECT_EQ(receiver->CallStatic("IsConnected").As<bool>(), true);
    // Changes before a receiver is named go nowhere.
    up = false;
    reachability.Poll();
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(receiver->CallStatic("IsConnected").As<bool>(), false);

    ASSERT_TRUE(receiver->CallStatic("SetReceiverName", {std::string("NetworkState")}));
    // The refused null does not clear the name set just before; the messages expected below still
    // go to NetworkState.
    EXPECT_EQ(receiver->CallStatic("SetReceiverName", {nullptr}).Error()->type, "BadArguments");
    // Nothing has changed since the last poll, so this posts nothing. Of the four polls here only
    // the second and the fourth see a new state, which gives the two messages "true" and "false".
    reachability.Poll();
    up = true;
    reachability.Poll();
    reachability.Poll();
    up = false;
    reachability.Poll();
    EXPECT_THAT(posted, ElementsAre(NativeMessage{"NetworkState", "OnNetworkConnectivityChanged", "true"},
                                    NativeMessage{"NetworkState", "OnNetworkConnectivityChanged", "false"}));

    // Once the bridge lets go of the class, the reachability no longer calls into it.
    receiver.reset();
    bridge.reset();
    up = true;
    // The state really does go from false to true here, so a handler still attached would have
    // posted a third message.
    reachability.Poll();
    EXPECT_EQ(posted.size(), 2u);
}

} // namespace
} // namespace Engine
