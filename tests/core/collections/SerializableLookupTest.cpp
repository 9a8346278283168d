/*
 * Checks a lookup that keeps several int values under one string key, and a small tuple type,
 * through their public calls. The lookup tests add values, read them back by key or as whole
 * groups, and look at the raw arrays that GetState hands out and Restore takes back. Collections
 * obtained from a lookup are tied to its state at that moment, so a later change makes them
 * unusable for reading elements.
 */
#include "core/collections/SerializableCollections/SerializableLookup.h"
#include "core/collections/SerializableCollections/SerializableTuple.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using SerializableCollections::InvalidOperationError;
using SerializableCollections::SerializableTuple;
using Lookup = SerializableCollections::SerializableLookup<std::string, int>;

// Copies the groups in the order Groupings yields them, so one equality check covers key order as
// well as value order.
std::vector<std::pair<std::string, std::vector<int>>> Groups(const Lookup& lookup)
{
    std::vector<std::pair<std::string, std::vector<int>>> out;
    for (const auto& grouping : lookup.Groupings())
        out.emplace_back(grouping.Key(), grouping.Elements().ToVector());
    return out;
}

TEST(SerializableLookupTest, KeepsEveryElementInOrder)
{
    Lookup lookup;
    lookup.Add("k", 1);
    lookup.Add("k", 2);
    lookup.Add("k", 1);
    EXPECT_EQ(lookup.Count(), 3);
    EXPECT_EQ(lookup["k"].ToVector(), (std::vector<int>{1, 2, 1}));
    int last = 0;
    EXPECT_TRUE(lookup.TryGetValue("k", last));
    EXPECT_EQ(last, 1);
    EXPECT_TRUE(lookup.Contains("k"));
    EXPECT_EQ(lookup["missing"].Count(), 0);
    EXPECT_FALSE(lookup.TryGetValue("missing", last));
}

TEST(SerializableLookupTest, GroupsByFirstInsertionAndTrimsGrouped)
{
    Lookup single;
    single.Add("only", 1);
    EXPECT_EQ(Groups(single).size(), 1u);

    Lookup lookup;
    lookup.Add("x", 1);
    lookup.Add("y", 2);
    lookup.Add("x", 3);
    // The second x arrives after y, yet x stays the first group because its place is set by its
    // first Add.
    const auto expected = std::vector<std::pair<std::string, std::vector<int>>>{{"x", {1, 3}}, {"y", {2}}};
    EXPECT_EQ(Groups(lookup), expected);
    lookup.TrimExcess();
    EXPECT_EQ(lookup.Capacity(), 3);
    // Values went in as 1, 2, 3 and the trimmed array holds 1, 3, 2, so the entries of one group
    // now sit side by side.
    EXPECT_EQ(lookup.GetState().entriesValue, (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(Groups(lookup), expected);

    Lookup growing;
    std::vector<int> capacities{growing.Capacity()};
    for (int i = 0; i < 90; ++i) {
        growing.Add("same", i);
        if (growing.Capacity() != capacities.back())
            capacities.push_back(growing.Capacity());
    }
    // The 90th value no longer fits into 89 slots, which is what forces the last step to 197.
    EXPECT_EQ(capacities, (std::vector<int>{3, 7, 17, 37, 89, 197}));
}

TEST(SerializableLookupTest, CollectionsGoStaleWhenTheLookupChanges)
{
    Lookup lookup;
    lookup.Add("a", 1);
    lookup.Add("a", 2);
    lookup.Add("a", 3);
    std::vector<int> array(5, 0);
    lookup["a"].CopyTo(array, 2);
    EXPECT_EQ(array, (std::vector<int>{0, 0, 1, 2, 3}));

    const auto filled = lookup["a"];
    const auto empty = lookup["none"];
    // Adding under an unrelated key is enough to make both collections stale. The empty one still
    // answers Count but refuses CopyTo.
    lookup.Add("b", 9);
    EXPECT_THROW(filled.At(0), InvalidOperationError);
    EXPECT_THROW(filled.CopyTo(array, 0), InvalidOperationError);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_THROW(empty.CopyTo(array, 0), InvalidOperationError);
    EXPECT_THROW(filled.Add(1), SerializableCollections::NotSupportedError);
}

TEST(SerializableLookupTest, RestoreChecksTheState)
{
    Lookup lookup;
    for (int i = 0; i < 10; ++i)
        lookup.Add("k" + std::to_string(i % 4), i);
    Lookup restored;
    ASSERT_TRUE(restored.Restore(lookup.GetState()));
    EXPECT_EQ(restored["k1"].ToVector(), (std::vector<int>{1, 5, 9}));

    Lookup::State cycle = lookup.GetState();
    // Entry 9 now links to itself, so following its chain would not end.
    cycle.entriesNext[9] = 9;
    Lookup::State shortValues = lookup.GetState();
    shortValues.entriesValue.resize(3);
    Lookup::State farBucket = lookup.GetState();
    farBucket.buckets[0] = 1 << 30;
    for (const Lookup::State* damaged : {&cycle, &shortValues, &farBucket}) {
        Lookup target;
        EXPECT_FALSE(target.Restore(*damaged));
        // A refused state leaves the target empty, not half filled.
        EXPECT_EQ(target.Count(), 0);
    }
}

TEST(SerializableTupleTest, HashEqualityAndText)
{
    // The numbers fit a step of first hash times 33, xor second: 33 ^ 2 = 35, then 35 * 33 = 1155
    // and 1155 ^ 3 = 1152. Four parts combine as two pairs: (3, 4) gives 99 ^ 4 = 103, and 1155 ^
    // 103 = 1252.
    EXPECT_EQ((SerializableTuple<int, int>(1, 2).GetHashCode()), 35);
    EXPECT_EQ((SerializableTuple<int, int, int>(1, 2, 3).GetHashCode()), 1152);
    EXPECT_EQ((SerializableTuple<int, int, int, int>(1, 2, 3, 4).GetHashCode()), 1252);
    EXPECT_EQ((SerializableTuple<int, int, int>(1, 2, 3).ToString()), "(1, 2, 3)");

    using WithAbsent = SerializableTuple<int, std::shared_ptr<std::string>>;
    const WithAbsent a(1, nullptr);
    EXPECT_EQ(a.ToString(), "(1, )");
    EXPECT_EQ(a, WithAbsent(1, nullptr));
    EXPECT_FALSE(a == WithAbsent(2, nullptr));
    EXPECT_EQ((SerializableTuple<std::string, std::optional<int>>("x", 4).ToString()), "(x, 4)");
}

} // namespace
