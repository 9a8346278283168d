/*
 * Tests a read-only dictionary view, an array that stores runs of indices compactly, a collection
 * chosen by platform and a plain pair. The view refers to a map owned by the test, so changes to
 * the map show through while changes through the view fail. The compact array is filled through a
 * populator scope and can be read by index once that scope has closed.
 */
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/collections/Pair.h"
#include "core/collections/PlatformCollection.h"
#include "core/collections/ReadOnlyDictionary.h"
#include "core/collections/SinglePlatformCollection.h"
#include "core/collections/StaticCompactGapArray.h"

namespace Quendle::Core::Collections {
namespace {

TEST(ReadOnlyDictionaryTest, ReadsThroughToTheWrappedDictionary)
{
    std::map<std::string, int> owner{{"a", 1}, {"b", 2}};
    const ReadOnlyDictionary<std::string, int> view(owner);
    // Added after the view was made: the count of 3 below shows that the view refers to the map
    // and holds no copy.
    owner["c"] = 3;

    EXPECT_EQ(view.Count(), 3);
    EXPECT_TRUE(view.ContainsKey("c"));
    EXPECT_EQ(view["b"], 2);
    EXPECT_THROW(view["z"], std::out_of_range);
    int value = -1;
    EXPECT_TRUE(view.TryGetValue("a", value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(view.TryGetValue("z", value));
    // A failed lookup overwrites the output with the default value, so the 1 from the earlier hit
    // does not linger.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(view.Contains({"a", 1}));
    EXPECT_FALSE(view.Contains({"a", 2}));
    EXPECT_TRUE(view.IsReadOnly());

    std::vector<std::string> keys(view.Keys().begin(), view.Keys().end());
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
    int sum = 0;
    for (const int v : view.Values()) {
        sum += v;
    }
    EXPECT_EQ(sum, 6);

    // Four slots with a start at 1 leave room for exactly three entries. Starting at 2 would need
    // a fifth slot and throws.
    std::vector<std::pair<std::string, int>> copied(4);
    view.CopyTo(copied, 1);
    EXPECT_EQ(copied[1], (std::pair<std::string, int>{"a", 1}));
    EXPECT_EQ(copied[3], (std::pair<std::string, int>{"c", 3}));
    EXPECT_THROW(view.CopyTo(copied, 2), std::out_of_range);

    // A view without a map behind it must still act as an empty dictionary.
    const ReadOnlyDictionary<std::string, int> empty;
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.begin(), empty.end());
}

TEST(ReadOnlyDictionaryTest, EveryChangeFailsAndChangesNothing)
{
    std::map<std::string, int> owner{{"a", 1}};
    ReadOnlyDictionary<std::string, int> view(owner);
    // The lambdas capture nothing and so convert to plain function pointers. The pair variant of
    // Remove spells out its type, which picks the overload that takes a pair.
    const std::vector<std::pair<const char*, void (*)(ReadOnlyDictionary<std::string, int>&)>> changes = {
        {"Add", [](ReadOnlyDictionary<std::string, int>& d) { d.Add("b", 2); }},
        {"Add pair", [](ReadOnlyDictionary<std::string, int>& d) { d.Add({"b", 2}); }},
        {"Remove", [](ReadOnlyDictionary<std::string, int>& d) { d.Remove("a"); }},
        {"Remove pair", [](ReadOnlyDictionary<std::string, int>& d) { d.Remove(std::pair<const std::string, int>{"a", 1}); }},
        {"Set", [](ReadOnlyDictionary<std::string, int>& d) { d.Set("a", 5); }},
        {"Clear", [](ReadOnlyDictionary<std::string, int>& d) { d.Clear(); }},
    };
    for (const auto& [name, change] : changes) {
        try {
            change(view);
            ADD_FAILURE() << name << " did not fail";
        } catch (const std::logic_error& error) {
            // The message is compared as well, because other errors such as std::out_of_range are
            // also logic errors and would be caught here.
            EXPECT_STREQ(error.what(), "This dictionary is read-only") << name;
        }
    }
    EXPECT_EQ(owner, (std::map<std::string, int>{{"a", 1}}));
}

TEST(StaticCompactGapArrayTest, StoresRunsOfIndicesAsSpans)
{
    StaticCompactGapArray<std::string> array;
    {
        auto populator = array.GetPopulatorScope();
        for (const auto& [index, item] : std::vector<std::pair<int, std::string>>{
                 {3, "three"}, {4, "four"}, {5, "five"}, {9, "nine"}}) {
            populator.AddItem(index, item);
        }
        // Spans are published when the populator's scope closes, not while items are added.
        EXPECT_TRUE(array.Spans().empty());
    }
    // A span holds its first index, its length and the place of its first item in the packed
    // storage. Index 4 lies in the span from 3, so its item is at 0 + (4 - 3) = 1; index 9 reads
    // item 3.
    const std::vector<StaticCompactArraySpan> expected{{3, 3, 0}, {9, 1, 3}};
    EXPECT_EQ(std::vector<StaticCompactArraySpan>(array.Spans().begin(), array.Spans().end()), expected);

    struct Lookup {
        int index;
        const char* item;
    };
    for (const Lookup& l : {Lookup{3, "three"}, Lookup{4, "four"}, Lookup{5, "five"}, Lookup{9, "nine"}}) {
        EXPECT_EQ(array[l.index], l.item) << l.index;
    }
    // The indices cover the gap between the spans, both outer sides, a negative index and the
    // largest int.
    for (const int missing : {6, 8, 10, 2, 1, 0, -1, 2147483647}) {
        std::string item = "stale";
        EXPECT_FALSE(array.TryGetValue(missing, item)) << missing;
        EXPECT_EQ(item, "") << missing;
        EXPECT_THROW(array[missing], std::out_of_range) << missing;
    }
}

TEST(StaticCompactGapArrayTest, EdgeIndicesAndAnEmptyArray)
{
    StaticCompactGapArray<int> empty;
    int item = 7;
    EXPECT_FALSE(empty.TryGetValue(0, item));
    EXPECT_THROW(empty[0], std::out_of_range);
    {
        // Opening and closing a populator without adding items must leave a usable empty array.
        auto populator = empty.GetPopulatorScope();
    }
    EXPECT_THROW(empty[0], std::out_of_range);

    StaticCompactGapArray<int> array;
    {
        auto populator = array.GetPopulatorScope();
        // Index 0 starts a span of its own; the next one continues it.
        populator.AddItem(0, 10);
        populator.AddItem(1, 11);
        populator.AddItem(2147483646, 20);
        // The last possible int index. First index plus length of this span would be 2147483648,
        // which an int cannot hold, so the lookup at this end is worth its own check.
        populator.AddItem(2147483647, 21);
        populator.Dispose();
        // Once disposed, a populator refuses items. Its destructor still runs at the end of the
        // block, and the two spans counted below show that this second closing adds nothing.
        EXPECT_THROW(populator.AddItem(5, 99), std::logic_error);
    }
    EXPECT_EQ(array.Spans().size(), 2u);
    EXPECT_EQ(array[1], 11);
    EXPECT_EQ(array[2147483647], 21);
    EXPECT_FALSE(array.TryGetValue(5, item));
}

struct Provider {
    std::string name;
};

TEST(PlatformSpecificCollectionTest, PicksTheFirstCollectionOfTheRunningPlatform)
{
    using Single = SinglePlatformCollection<Provider>;
    PlatformSpecificCollection<Single, Provider> collections;
    EXPECT_TRUE(collections.GetCurrentPlatformEntries().empty());

    collections.AllPlatformCollections = {
        Single{PlatformUtility::Platform::iOS, {{"ios"}}},
        Single{PlatformUtility::Platform::Everything, {{"everything"}}},
        Single{PlatformUtility::Platform::Android, {{"first"}, {"second"}}},
        Single{PlatformUtility::Platform::Android, {{"later"}}},
    };
    // The expected result makes Android the running platform here. The collection for Everything
    // comes earlier but is not taken as a match, and the second Android collection is not merged
    // in.
    const std::vector<Provider> entries = collections.GetCurrentPlatformEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "first");
    EXPECT_EQ(entries[1].name, "second");

    // Only the iOS and Everything collections remain, and neither serves as a fallback.
    collections.AllPlatformCollections.erase(collections.AllPlatformCollections.begin() + 2,
                                             collections.AllPlatformCollections.end());
    EXPECT_TRUE(collections.GetCurrentPlatformEntries().empty());
}

TEST(PairTest, HoldsBothValues)
{
    const ::Pair<std::string, int> pair("one", 1);
    EXPECT_EQ(pair.First, "one");
    EXPECT_EQ(pair.Second, 1);
    // A pair made without arguments must set its number to 0 and not leave it undefined.
    const ::Pair<std::string, int> empty;
    EXPECT_EQ(empty.Second, 0);
}

} // namespace
} // namespace Quendle::Core::Collections
