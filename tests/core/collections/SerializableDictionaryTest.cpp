/*
 * Tests a hash dictionary whose whole state can be read out, checked and restored. Entries live in
 * slots; buckets point to chains of slots, and freed slots form a list of their own for reuse, so
 * enumeration follows slot order and not key order. The tests pin capacities, slot order, error
 * messages and the version that invalidates enumerators. They then damage a state in one way at a
 * time, and finally compare the dictionary with a standard map under random operations.
 */
#include "core/collections/SerializableCollections/SerializableDictionary.h"

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using SerializableCollections::ArgumentError;
using SerializableCollections::ArgumentNullError;
using SerializableCollections::HashHelpers;
using SerializableCollections::InvalidOperationError;
using SerializableCollections::KeyNotFoundError;
using IntDictionary = SerializableCollections::SerializableDictionary<int, int>;

std::vector<std::pair<int, int>> Pairs(const IntDictionary& dictionary)
{
    // Collects the pairs in enumeration order, which shows the slot each key was put in.
    std::vector<std::pair<int, int>> out;
    for (const auto& pair : dictionary)
        out.push_back(pair);
    return out;
}

// Turns an exception into its message so that a test can compare texts. If nothing is thrown, the
// fixed answer makes the comparison fail readably.
template <typename F>
std::string ErrorOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(HashHelpersTest, PrimeTableAndBoundaries)
{
    EXPECT_EQ(HashHelpers::primes.size(), 104u);
    EXPECT_EQ(HashHelpers::primes[102], 2050765853);
    // The result is the first table entry not below the request, so 3 stays 3 and 4 becomes 7.
    // Past the last entry the request itself comes back.
    const std::pair<int, int> cases[] = {{0, 3}, {3, 3}, {4, 7}, {10, 11}, {2050765854, 2146435069}, {2146435070, 2146435070}};
    for (const auto& [min, prime] : cases)
        EXPECT_EQ(HashHelpers::GetPrime(min), prime) << min;
    EXPECT_EQ(ErrorOf([] { HashHelpers::GetPrime(-1); }), "Arg_HTCapacityOverflow");
    // Twice this size is 2200000000, more than an int can hold, so the growth stops at the
    // maximum. From the maximum itself no growth is possible and the call throws.
    EXPECT_EQ(HashHelpers::ExpandPrime(1100000000), HashHelpers::MaxPrimeArrayLength);
    EXPECT_EQ(ErrorOf([] { HashHelpers::ExpandPrime(HashHelpers::MaxPrimeArrayLength); }), "Arg_HTCapacityOverflow");
}

TEST(SerializableDictionaryTest, GrowsAlongThePrimeTable)
{
    IntDictionary dictionary;
    std::vector<int> capacities{dictionary.Capacity()};
    for (int key = 0; key < 8419; ++key) {
        dictionary.Add(key, key);
        if (dictionary.Capacity() != capacities.back())
            capacities.push_back(dictionary.Capacity());
    }
    // Each growth doubles the capacity and takes the next table entry: 3 gives 6 and so 7, 7 gives
    // 14 and so 17. The last of the 8419 keys fills the table exactly, without another growth.
    EXPECT_EQ(capacities, (std::vector<int>{3, 7, 17, 37, 89, 197, 431, 919, 1931, 4049, 8419}));
    EXPECT_EQ(IntDictionary(10).Capacity(), 11);
    EXPECT_EQ(IntDictionary(3).Capacity(), 3);
    EXPECT_EQ(ErrorOf([] { IntDictionary(-1); }), "Arg_HTCapacityOverflow");
}

TEST(SerializableDictionaryTest, FreedSlotsAreReusedMostRecentFirst)
{
    IntDictionary dictionary;
    for (int key : {1, 2, 3, 4})
        dictionary.Add(key, key * 10);
    ASSERT_TRUE(dictionary.Remove(1));
    ASSERT_TRUE(dictionary.Remove(2));
    dictionary.Add(5, 50);
    dictionary.Add(6, 60);
    // Keys 1 to 4 take slots 0 to 3. Removing 1 and then 2 puts slot 1 at the head of the free
    // list, so 5 goes into slot 1 and 6 into slot 0.
    EXPECT_EQ(Pairs(dictionary), (std::vector<std::pair<int, int>>{{6, 60}, {5, 50}, {3, 30}, {4, 40}}));
    EXPECT_EQ(dictionary.Count(), 4);
}

TEST(SerializableDictionaryTest, AddSetAndErrors)
{
    IntDictionary dictionary;
    dictionary.Add(1, 10);
    const int version = dictionary.Version();
    EXPECT_EQ(ErrorOf([&] { dictionary.Add(1, 11); }), "Argument_AddingDuplicate");
    EXPECT_EQ(dictionary.Get(1), 10);
    // A refused Add leaves the version alone as well as the value, so running enumerators would
    // stay valid.
    EXPECT_EQ(dictionary.Version(), version);
    dictionary.Set(1, 12);
    EXPECT_EQ(dictionary.Get(1), 12);
    EXPECT_THROW(dictionary.Get(2), KeyNotFoundError);
    int value = -1;
    EXPECT_FALSE(dictionary.TryGetValue(2, value));
    // The output is reset on a miss; the -1 set before does not survive.
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(dictionary.Contains({1, 12}));
    // Removal by pair compares the value too, so a wrong value leaves the entry in place.
    EXPECT_FALSE(dictionary.Remove({1, 13}));
    EXPECT_TRUE(dictionary.Remove({1, 12}));
    EXPECT_EQ(dictionary.Count(), 0);
}

TEST(SerializableDictionaryTest, AbsentKeysAndValues)
{
    SerializableCollections::SerializableDictionary<std::optional<int>, std::optional<int>> dictionary;
    const std::optional<int> none;
    // Reading with an absent key counts as not found, while the changing calls below reject it as
    // a null argument.
    EXPECT_THROW(dictionary.Get(none), KeyNotFoundError);
    EXPECT_FALSE(dictionary.ContainsKey(none));
    std::optional<int> value = 7;
    EXPECT_FALSE(dictionary.TryGetValue(none, value));
    // The plus sign turns each lambda into a function pointer. Without it the three would have
    // different types and could not share one list.
    for (const auto& call : {+[](decltype(dictionary)& d) { d.Add(std::nullopt, 1); },
                             +[](decltype(dictionary)& d) { d.Set(std::nullopt, 1); },
                             +[](decltype(dictionary)& d) { d.Remove(std::optional<int>()); }}) {
        try {
            call(dictionary);
            ADD_FAILURE() << "an absent key was taken";
        } catch (const ArgumentNullError& error) {
            EXPECT_EQ(error.ParamName(), "key");
        }
    }
    // Freed entries hold the empty value and must never match it.
    dictionary.Add(1, 5);
    dictionary.Add(2, 6);
    dictionary.Remove(2);
    // The slot freed by removing 2 must be skipped here; the same question is answered with yes
    // only after a live entry holds an absent value.
    EXPECT_FALSE(dictionary.ContainsValue(none));
    dictionary.Add(3, none);
    EXPECT_TRUE(dictionary.ContainsValue(none));
}

TEST(SerializableDictionaryTest, EnumeratorsFollowTheVersion)
{
    IntDictionary dictionary;
    dictionary.Add(1, 1);
    dictionary.Add(2, 2);
    auto running = dictionary.GetEnumerator();
    // Before the first step the typed current entry is a default pair, but Entry() throws in the
    // same position.
    EXPECT_EQ(running.Current(), (std::pair<int, int>{}));
    EXPECT_EQ(ErrorOf([&] { running.Entry(); }), "InvalidOperation_EnumOpCantHappen");
    ASSERT_TRUE(running.MoveNext());
    dictionary.Remove(42);
    dictionary.Clear();
    dictionary.Add(1, 1);
    IntDictionary untouched;
    auto quiet = untouched.GetEnumerator();
    untouched.Clear();
    // Clearing a dictionary that is already empty must not change the version, so this enumerator
    // ends normally instead of throwing.
    EXPECT_FALSE(quiet.MoveNext());

    auto stale = dictionary.GetEnumerator();
    // Setting the same value again still changes the version, and then both stepping and resetting
    // are refused.
    dictionary.Set(1, 1);
    EXPECT_EQ(ErrorOf([&] { stale.MoveNext(); }), "InvalidOperation_EnumFailedVersion");
    EXPECT_EQ(ErrorOf([&] { stale.Reset(); }), "InvalidOperation_EnumFailedVersion");
}

TEST(SerializableDictionaryTest, UntypedAccessTestsTypesAtRunTime)
{
    SerializableCollections::SerializableDictionary<std::string, int> dictionary;
    // The key is wrapped in std::string on purpose: a bare literal would be held as a character
    // pointer, which is a different type.
    dictionary.AddUntyped(std::string("a"), 1);
    // An empty value is stored as the default of the value type, here 0.
    dictionary.SetUntyped(std::string("b"), std::any());
    EXPECT_EQ(dictionary.Get("b"), 0);
    EXPECT_EQ(std::any_cast<int>(dictionary.GetUntyped(std::string("a"))), 1);
    // A key of the wrong type cannot be present, so reading gives an empty result, and removing it
    // further down does nothing. Writing with such a key is an error.
    EXPECT_FALSE(dictionary.GetUntyped(42).has_value());
    EXPECT_FALSE(dictionary.GetUntyped(std::string("zz")).has_value());
    EXPECT_FALSE(dictionary.ContainsUntyped(42));
    dictionary.RemoveUntyped(42);
    EXPECT_EQ(dictionary.Count(), 2);
    // Joins the message and the parameter name, so one comparison shows both what was wrong and
    // which argument caused it.
    const auto paramOf = [&](auto call) {
        try {
            call();
        } catch (const ArgumentError& error) {
            return std::string(error.what()) + "/" + error.ParamName();
        }
        return std::string("no error");
    };
    EXPECT_EQ(paramOf([&] { dictionary.SetUntyped(42, 1); }), "Arg_WrongType/key");
    EXPECT_EQ(paramOf([&] { dictionary.AddUntyped(std::string("c"), 1.5); }), "Arg_WrongType/value");
    // An empty key is an error even for reading, unlike a key of the wrong type. It arrives
    // through the same handler, so it is an argument error as well.
    EXPECT_EQ(paramOf([&] { dictionary.GetUntyped(std::any()); }), "Value cannot be null./key");
    EXPECT_EQ(paramOf([&] { dictionary.AddUntyped(std::string("a"), 2); }), "Argument_AddingDuplicate/");

    auto entries = dictionary.GetUntypedEnumerator();
    EXPECT_EQ(ErrorOf([&] { entries.UntypedCurrent(); }), "InvalidOperation_EnumOpCantHappen");
    ASSERT_TRUE(entries.MoveNext());
    // This enumerator yields dictionary entries with untyped keys and values, while the one from
    // GetEnumerator() yields typed pairs.
    const auto entry = std::any_cast<decltype(dictionary)::DictionaryEntry>(entries.UntypedCurrent());
    EXPECT_EQ(std::any_cast<std::string>(entry.Key), "a");
    EXPECT_EQ(entries.Key(), "a");
    auto pairs = dictionary.GetEnumerator();
    ASSERT_TRUE(pairs.MoveNext());
    EXPECT_EQ((std::any_cast<std::pair<std::string, int>>(pairs.UntypedCurrent()).second), 1);
    std::vector<std::any> objects(3);
    // Two entries from position 1 fill the three places exactly, so "b" ends up last. This also
    // shows that the refused writes added nothing.
    dictionary.CopyToUntyped(objects, 1);
    EXPECT_EQ((std::any_cast<std::pair<std::string, int>>(objects[2]).first), "b");
}

TEST(SerializableDictionaryTest, TrimExcessAndCopyTo)
{
    IntDictionary empty;
    empty.TrimExcess();
    // Trimming an empty dictionary drops all its storage. Lookups must cope with that, and the
    // next Add starts again at 3.
    EXPECT_EQ(empty.Capacity(), 0);
    EXPECT_FALSE(empty.ContainsKey(1));
    std::vector<std::pair<int, int>> none(2);
    // With nothing to copy, a start equal to the length is allowed. With one entry the same start
    // is too small, and a start of 3 is outside the array in any case.
    EXPECT_NO_THROW(empty.CopyTo(none, 2));
    empty.Add(1, 1);
    EXPECT_EQ(empty.Capacity(), 3);
    EXPECT_EQ(ErrorOf([&] { empty.CopyTo(none, 2); }), "Arg_ArrayPlusOffTooSmall");
    EXPECT_EQ(ErrorOf([&] { empty.CopyTo(none, 3); }), "ArgumentOutOfRange_Index");

    IntDictionary dictionary;
    for (int key = 0; key < 8; ++key)
        dictionary.Add(key, key);
    for (int key : {1, 4, 6})
        dictionary.Remove(key);
    const auto before = Pairs(dictionary);
    dictionary.TrimExcess();
    // Five keys remain, and the capacity becomes that count itself, not a table size, since the
    // table goes from 3 straight to 7. The entries move into new slots but keep their order.
    EXPECT_EQ(dictionary.Capacity(), 5);
    EXPECT_EQ(Pairs(dictionary), before);
    std::vector<int> keys(5);
    dictionary.Keys().CopyTo(keys, 0);
    EXPECT_EQ(keys, (std::vector<int>{0, 2, 3, 5, 7}));
    // The key view can be read and copied but not changed.
    EXPECT_THROW(dictionary.Keys().Add(1), SerializableCollections::NotSupportedError);
}

TEST(SerializableDictionaryTest, RestoredStateWorksAtOnce)
{
    SerializableCollections::SerializableDictionary<std::string, int> original;
    for (int i = 0; i < 50; ++i)
        original.Add("key" + std::to_string(i), i);
    // Leaves a freed slot inside the state, so that the free list has to survive the restore.
    // Adding the key again afterwards relies on it.
    original.Remove("key7");
    SerializableCollections::SerializableDictionary<std::string, int> restored;
    ASSERT_TRUE(restored.Restore(original.GetState()));
    EXPECT_EQ(restored.Count(), 49);
    EXPECT_EQ(restored.Get("key30"), 30);
    EXPECT_FALSE(restored.ContainsKey("key7"));
    restored.Add("key7", 70);
    EXPECT_EQ(restored.Get("key7"), 70);

    // An empty bucket array counts as no buckets.
    IntDictionary fromEmpty;
    ASSERT_TRUE(fromEmpty.Restore(IntDictionary::State{}));
    EXPECT_FALSE(fromEmpty.ContainsKey(1));
    fromEmpty.Add(1, 1);
    EXPECT_EQ(fromEmpty.Capacity(), 3);
}

TEST(SerializableDictionaryTest, DamagedStatesAreRefused)
{
    IntDictionary source;
    for (int key : {1, 2, 3, 4, 5})
        source.Add(key, key);
    source.Remove(2);
    const IntDictionary::State good = source.GetState();
    // The cases below use fixed bucket numbers, which hold only for seven buckets, where a small
    // int key lands in the bucket of its value modulo 7.
    ASSERT_EQ(good.buckets.size(), 7u);
    // 5 lives alone in bucket 5; 1 in bucket 1; slot 1 (key 2) is the free list.
    const struct {
        const char* name;
        // Changes a copy of the good state so that one rule breaks. The arrays must be equally
        // long, indices must lie inside the used slots, and a slot must sit in the bucket of its
        // hash. Chains must end: slot 4 pointing to itself would trap a lookup. The free list must
        // hold freed slots only, as many as its count says. Key 12 also belongs in bucket 5, as 12
        // modulo 7 is 5, so only comparing its hash with the stored 5 exposes it.
        void (*damage)(IntDictionary::State&);
    } cases[] = {
        {"short key array", [](IntDictionary::State& s) { s.entriesKey.pop_back(); }},
        {"count past capacity", [](IntDictionary::State& s) { s.count = 8; }},
        {"negative count", [](IntDictionary::State& s) { s.count = -1; }},
        {"bucket past count", [](IntDictionary::State& s) { s.buckets[0] = 6; }},
        {"bucket far out", [](IntDictionary::State& s) { s.buckets[0] = -7; }},
        {"chain into itself", [](IntDictionary::State& s) { s.entriesNext[4] = 4; }},
        {"chain out of range", [](IntDictionary::State& s) { s.entriesNext[4] = 1000; }},
        {"entry in another bucket", [](IntDictionary::State& s) { s.entriesHashCode[4] = 6; }},
        {"free count too high", [](IntDictionary::State& s) { s.freeCount = 2; }},
        {"free list to a live entry", [](IntDictionary::State& s) { s.freeList = 0; }},
        {"free list without count", [](IntDictionary::State& s) { s.freeCount = 0; }},
        {"free list out of range", [](IntDictionary::State& s) { s.freeList = 9; }},
        {"key under another key's hash", [](IntDictionary::State& s) { s.entriesKey[4] = 12; }},
        {"one key twice",
         [](IntDictionary::State& s) {
             // Slot 3 (key 4) becomes a second key 5 on bucket 5's chain.
             s.entriesKey[3] = 5;
             s.entriesHashCode[3] = 5;
             // Slot 3 leaves bucket 4, which becomes empty, and is put in front of slot 4 in
             // bucket 5. Indices, chains and hashes all agree afterwards, so the doubled key can
             // be found only by comparing keys.
             s.buckets[4] = -1;
             s.entriesNext[3] = s.buckets[5];
             s.buckets[5] = 3;
         }},
    };
    for (const auto& fault : cases) {
        IntDictionary::State damaged = good;
        fault.damage(damaged);
        std::string why;
        EXPECT_FALSE(IntDictionary::CheckState(damaged, why)) << fault.name;
        IntDictionary target;
        target.Add(9, 9);
        EXPECT_FALSE(target.Restore(damaged)) << fault.name;
        // A refused restore must leave the earlier contents untouched, not half replaced.
        EXPECT_EQ(Pairs(target), (std::vector<std::pair<int, int>>{{9, 9}})) << fault.name;
    }
    std::string why;
    EXPECT_TRUE(IntDictionary::CheckState(good, why)) << why;
}

// The dictionary against std::unordered_map under random operations, with the persisted
// state handed through Restore now and then.
TEST(SerializableDictionaryTest, MatchesUnorderedMapUnderRandomOperations)
{
    // The generator's sequence is fixed by the standard, so a given seed repeats the same
    // operations and a failing step can be reproduced.
    std::mt19937 random(20261227);
    SerializableCollections::SerializableDictionary<std::string, int> dictionary;
    std::unordered_map<std::string, int> reference;
    for (int step = 0; step < 20000; ++step) {
        // Only 300 different keys over 20000 steps make hits, duplicates and reused slots
        // frequent.
        const std::string key = "k" + std::to_string(random() % 300);
        const int value = static_cast<int>(random() % 1000);
        switch (random() % 10) {
        case 0:
        case 1:
        case 2: {
            const bool present = reference.count(key) != 0;
            if (present) {
                // The reference is left alone here, so the later comparisons also show that a
                // refused Add changed nothing.
                EXPECT_THROW(dictionary.Add(key, value), ArgumentError);
            } else {
                dictionary.Add(key, value);
                reference[key] = value;
            }
            break;
        }
        case 3:
        case 4:
            dictionary.Set(key, value);
            reference[key] = value;
            break;
        case 5:
        case 6:
            // Both sides change their container; the macro evaluates each argument once, so the
            // two stay in step.
            EXPECT_EQ(dictionary.Remove(key), reference.erase(key) == 1);
            break;
        case 7: {
            int found = 0;
            const auto it = reference.find(key);
            EXPECT_EQ(dictionary.TryGetValue(key, found), it != reference.end());
            if (it != reference.end()) {
                EXPECT_EQ(found, it->second);
            }
            break;
        }
        case 8:
            // Trimming is rare, about one step in 500, and has no counterpart in the reference
            // because it must not change the contents.
            if (random() % 50 == 0)
                dictionary.TrimExcess();
            break;
        default:
            if (random() % 20 == 0) {
                SerializableCollections::SerializableDictionary<std::string, int> restored;
                ASSERT_TRUE(restored.Restore(dictionary.GetState()));
                // The test goes on with the restored copy, so a fault in the free list or the
                // chains would show in later steps.
                dictionary = restored;
            } else if (random() % 200 == 0) {
                dictionary.Clear();
                reference.clear();
            }
        }
        // A fatal check: it stops at the first step where the sizes differ, before further errors
        // pile up.
        ASSERT_EQ(dictionary.Count(), static_cast<int>(reference.size()));
    }
    // The two containers enumerate in different orders, so both are sorted into maps before the
    // contents are compared.
    std::map<std::string, int> seen;
    for (const auto& [key, value] : dictionary)
        seen.emplace(key, value);
    const std::map<std::string, int> expected(reference.begin(), reference.end());
    EXPECT_EQ(seen, expected);
}

} // namespace
