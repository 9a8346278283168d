/*
 * Tests a dictionary that keeps its keys and values in two parallel lists. Entries are walked in
 * insertion order through an enumerator, and the lists can be restored from outside or changed
 * directly, so the tests also cover lists of unequal length.
 */
#include "core/collections/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Dictionary = Quendle::Core::Collections::SerializableDictionary<std::string, int>;

std::vector<std::string> KeysInOrder(const Dictionary& dictionary)
{
    std::vector<std::string> keys;
    auto enumerator = dictionary.GetEnumerator();
    while (enumerator.MoveNext())
        keys.push_back(enumerator.Current().first);
    return keys;
}

TEST(ListBackedDictionaryTest, KeepsInsertionOrderAndReplaces)
{
    Dictionary dictionary;
    dictionary.Add("a", 1);
    dictionary.Add("b", 2);
    // Adding a present key replaces its value in place: the count stays 2 and "a" remains first.
    dictionary.Add("a", 3);
    EXPECT_EQ(dictionary.Count(), 2);
    EXPECT_EQ(KeysInOrder(dictionary), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(dictionary.Get("a"), 3);
    dictionary.Remove("a");
    // After a removal the key counts as new and goes to the end.
    dictionary.Set("a", 4);
    EXPECT_EQ(KeysInOrder(dictionary), (std::vector<std::string>{"b", "a"}));
    // Removal by pair needs the value to match too; "a" holds 4, so it stays.
    EXPECT_FALSE(dictionary.Remove(Dictionary::KeyValuePair{"a", 5}));
    EXPECT_TRUE(dictionary.ContainsKey("a"));
    EXPECT_THROW(dictionary.Get("zz"), SerializableCollections::KeyNotFoundError);
    std::vector<std::pair<std::string, int>> array;
    EXPECT_THROW(dictionary.CopyTo(array, 0), std::logic_error);
}

TEST(ListBackedDictionaryTest, EnumeratorPositions)
{
    Dictionary dictionary;
    dictionary.Add("a", 1);
    dictionary.Add("b", 2);
    auto enumerator = dictionary.GetEnumerator();
    // A new enumerator stands before the first entry, and after the last one it has no current
    // entry either.
    EXPECT_THROW(enumerator.Current(), std::out_of_range);
    ASSERT_TRUE(enumerator.MoveNext());
    ASSERT_TRUE(enumerator.MoveNext());
    EXPECT_FALSE(enumerator.MoveNext());
    EXPECT_THROW(enumerator.Current(), std::out_of_range);
    enumerator.Reset();
    ASSERT_TRUE(enumerator.MoveNext());
    EXPECT_EQ(enumerator.Current(), (std::pair<std::string, int>{"a", 1}));
}

TEST(ListBackedDictionaryTest, UnequalListsNeverReadOutside)
{
    Dictionary dictionary;
    // Two keys with one value are refused as a whole, leaving the dictionary empty.
    EXPECT_FALSE(dictionary.Restore({"a", "b"}, {1}));
    EXPECT_EQ(dictionary.Count(), 0);
    ASSERT_TRUE(dictionary.Restore({"a", "b"}, {1, 2}));
    EXPECT_EQ(dictionary.Get("b"), 2);
    // Lists changed by hand to differ: reads are refused, not made outside the values.
    dictionary.Values().pop_back();
    EXPECT_THROW(dictionary.Get("b"), std::out_of_range);
    EXPECT_THROW(dictionary.At(1), std::out_of_range);
    EXPECT_THROW(dictionary.Remove("b"), std::out_of_range);
    // The count still covers both keys, so the failed Remove did not drop the key before finding
    // its value missing.
    EXPECT_EQ(dictionary.Count(), 2);
}

} // namespace
