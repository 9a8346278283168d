/*
 * Checks how an event treats its callback list: a raise works on a snapshot, the same callable may
 * be added more than once, and an exception ends the raise and reaches the caller.
 */
#include "engine/core/Event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

TEST(EventTest, RaiseRunsOverASnapshot)
{
    Engine::Event<int> event;
    std::vector<std::string> calls;
    // Declared ahead of both callbacks because the first captures it by reference; it gets its
    // value before the first raise.
    Engine::EventToken second;
    event.Add([&](int value) {
        calls.push_back("first:" + std::to_string(value));
        event.Remove(second);
        event.Add([&](int v) { calls.push_back("added:" + std::to_string(v)); });
    });
    second = event.Add([&](int value) { calls.push_back("second:" + std::to_string(value)); });

    // The first callback removes the second and adds a third, but this raise still runs the two it
    // began with.
    event.Raise(1);
    EXPECT_THAT(calls, ElementsAre("first:1", "second:1"));
    calls.clear();
    event.Raise(2);
    // The callback added during this raise waits for the next one.
    EXPECT_THAT(calls, ElementsAre("first:2", "added:2"));
}

TEST(EventTest, DuplicatesAreKeptAndRemovedOneByOne)
{
    Engine::Event<> event;
    int count = 0;
    auto increment = [&] { ++count; };
    const Engine::EventToken a = event.Add(increment);
    event.Add(increment);
    event.Raise();
    EXPECT_EQ(count, 2);
    event.Remove(a);
    // Removing a spent token or a default one does nothing, so one callback remains and the count
    // goes from 2 to 3.
    event.Remove(a);
    event.Remove(Engine::EventToken{});
    event.Raise();
    EXPECT_EQ(count, 3);
}

TEST(EventTest, ThrowingCallbackStopsLaterOnesAndReachesTheRaiser)
{
    Engine::Event<> event;
    bool later = false;
    event.Add([] { throw std::runtime_error("stop"); });
    event.Add([&] { later = true; });
    EXPECT_THROW(event.Raise(), std::runtime_error);
    EXPECT_FALSE(later);
}

} // namespace
