#pragma once
// A multi-valued hash map with the dictionary's persisted layout (SerializableDictionary.h):
// a key holds any number of elements, kept in the order they were added. It only appends
// (Add never looks for duplicates); there is no removal of one pair, only Clear. Reading a
// key gives a LookupCollection, a snapshot of that key's entry positions that fails with
// "InvalidOperation_EnumFailedVersion" once the lookup changed; enumerating the lookup
// gives one Grouping per key, in the order of each key's first insertion.
//
// Keys are never absent; hashes are std::hash with the sign bit cleared, stored and never
// recomputed. Restore() checks a persisted state (equal array lengths, count and links in
// range, chains without cycles covering every stored pair) and refuses a damaged one with
// a log line. One thread at a time.

#include "core/collections/SerializableCollections/CollectionErrors.h"
#include "core/collections/SerializableCollections/HashHelpers.h"
#include "core/collections/SerializableCollections/KeyTraits.h"
#include "core/collections/SerializableCollections/StateCheck.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace SerializableCollections {

template <typename TKey, typename TElement>
class SerializableLookup {
public:
    struct State {
        std::vector<std::int32_t> buckets;
        std::int32_t count = 0;
        std::vector<std::int32_t> entriesHashCode;
        std::vector<std::int32_t> entriesNext;
        std::vector<TKey> entriesKey;
        std::vector<TElement> entriesValue;
    };

    // One key's elements, oldest first, as positions taken when it was made.
    class LookupCollection {
    public:
        LookupCollection(const SerializableLookup& lookup, std::vector<std::int32_t> indexes)
            : m_lookup(&lookup), m_version(lookup.m_version), m_indexes(std::move(indexes))
        {
        }
        std::int32_t Count() const noexcept { return static_cast<std::int32_t>(m_indexes.size()); }
        bool IsReadOnly() const noexcept { return true; }
        // The element at position i, read live; a changed lookup raises "InvalidOperation_EnumFailedVersion".
        const TElement& At(std::int32_t i) const
        {
            if (m_version != m_lookup->m_version)
                throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
            return m_lookup->m_state.entriesValue[static_cast<std::size_t>(m_indexes.at(static_cast<std::size_t>(i)))];
        }
        bool Contains(const TElement& item) const
        {
            for (std::int32_t i = 0; i < Count(); ++i) {
                if (At(i) == item)
                    return true;
            }
            return false;
        }
        void CopyTo(std::span<TElement> array, std::int32_t arrayIndex) const
        {
            if (m_version != m_lookup->m_version)
                throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
            if (arrayIndex < 0)
                throw ArgumentOutOfRangeError("arrayIndex", arrayIndex, SR::ArgumentOutOfRange_Index);
            std::size_t at = static_cast<std::size_t>(arrayIndex);
            for (std::int32_t i = 0; i < Count(); ++i) {
                if (at >= array.size())
                    throw ArgumentError(SR::Arg_ArrayPlusOffTooSmall);
                array[at++] = At(i);
            }
        }
        [[noreturn]] void Add(const TElement&) const { throw NotSupportedError(); }
        [[noreturn]] void Remove(const TElement&) const { throw NotSupportedError(); }
        [[noreturn]] void Clear() const { throw NotSupportedError(); }
        // The elements as a list; the version test of At.
        std::vector<TElement> ToVector() const
        {
            std::vector<TElement> out;
            for (std::int32_t i = 0; i < Count(); ++i)
                out.push_back(At(i));
            return out;
        }

    private:
        const SerializableLookup* m_lookup;
        std::int32_t m_version;
        std::vector<std::int32_t> m_indexes;
    };

    class Grouping {
    public:
        Grouping(const SerializableLookup& lookup, TKey key) : m_lookup(&lookup), m_key(std::move(key)) {}
        const TKey& Key() const noexcept { return m_key; }
        // The key's elements as they are now.
        LookupCollection Elements() const { return (*m_lookup)[m_key]; }

    private:
        const SerializableLookup* m_lookup;
        TKey m_key;
    };

    SerializableLookup() { Initialize(0, false); }
    explicit SerializableLookup(std::int32_t initialCapacity) { Initialize(initialCapacity, false); }

    std::equal_to<TKey> Comparer() const { return {}; }
    // Stored pairs, not distinct keys.
    std::int32_t Count() const noexcept { return m_state.count; }
    std::int32_t Capacity() const noexcept { return static_cast<std::int32_t>(m_state.buckets.size()); }
    std::int32_t Version() const noexcept { return m_version; }

    // The key's elements, oldest first; empty for a key not present.
    LookupCollection operator[](const TKey& key) const
    {
        std::vector<std::int32_t> indexes = FindEntries(key);
        std::reverse(indexes.begin(), indexes.end());
        return LookupCollection(*this, std::move(indexes));
    }
    void Add(const TKey& key, TElement element);
    bool Contains(const TKey& key) const { return FindEntry(key) >= 0; }
    // The key's most recently added element.
    bool TryGetValue(const TKey& key, TElement& element) const
    {
        const std::int32_t i = FindEntry(key);
        if (i >= 0) {
            element = m_state.entriesValue[static_cast<std::size_t>(i)];
            return true;
        }
        element = TElement();
        return false;
    }
    void Clear();
    // Regroups the pairs by key (keys in first-insertion order, elements oldest first) and
    // cuts the capacity to exactly Count().
    void TrimExcess();
    // One grouping per key, in the order of the keys' first insertion.
    std::vector<Grouping> Groupings() const
    {
        std::vector<Grouping> out;
        std::unordered_set<TKey> seen;
        for (std::int32_t i = 0; i < m_state.count; ++i) {
            const TKey& key = m_state.entriesKey[static_cast<std::size_t>(i)];
            if (seen.insert(key).second)
                out.emplace_back(*this, key);
        }
        return out;
    }

    const State& GetState() const noexcept { return m_state; }
    bool Restore(State state)
    {
        std::string fault;
        if (!CheckState(state, fault)) {
            detail::ReportDamage("lookup", fault);
            return false;
        }
        m_state = std::move(state);
        return true;
    }
    static bool CheckState(const State& state, std::string& fault)
    {
        const std::size_t capacity = state.buckets.size();
        if (state.entriesHashCode.size() != capacity || state.entriesNext.size() != capacity ||
            state.entriesKey.size() != capacity || state.entriesValue.size() != capacity) {
            fault = "array lengths differ";
            return false;
        }
        return detail::CheckChains(state.buckets, state.count, state.entriesHashCode, state.entriesNext, 0, -1, false, fault);
    }

private:
    SerializableLookup(std::int32_t staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }

    void Initialize(std::int32_t capacity, bool forceSize)
    {
        const auto size = static_cast<std::size_t>(forceSize ? capacity : HashHelpers::GetPrime(capacity));
        State state;
        state.buckets.assign(size, -1);
        state.entriesHashCode.assign(size, 0);
        state.entriesNext.assign(size, -1);
        state.entriesKey.assign(size, TKey());
        state.entriesValue.assign(size, TElement());
        m_state = std::move(state);
    }
    void Resize();

    std::int32_t FindEntry(const TKey& key) const
    {
        if (detail::IsAbsent(key))
            throw ArgumentNullError("key");
        if (m_state.buckets.empty())
            return -1;
        const std::int32_t hash = detail::EntryHash(key);
        for (std::int32_t i = m_state.buckets[static_cast<std::size_t>(hash % Capacity())]; i >= 0;
             i = m_state.entriesNext[static_cast<std::size_t>(i)]) {
            if (m_state.entriesHashCode[static_cast<std::size_t>(i)] == hash && m_state.entriesKey[static_cast<std::size_t>(i)] == key)
                return i;
        }
        return -1;
    }
    // The key's entries, most recently added first.
    std::vector<std::int32_t> FindEntries(const TKey& key) const
    {
        if (detail::IsAbsent(key))
            throw ArgumentNullError("key");
        std::vector<std::int32_t> found;
        if (m_state.buckets.empty())
            return found;
        const std::int32_t hash = detail::EntryHash(key);
        for (std::int32_t i = m_state.buckets[static_cast<std::size_t>(hash % Capacity())]; i >= 0;
             i = m_state.entriesNext[static_cast<std::size_t>(i)]) {
            if (m_state.entriesHashCode[static_cast<std::size_t>(i)] == hash && m_state.entriesKey[static_cast<std::size_t>(i)] == key)
                found.push_back(i);
        }
        return found;
    }

    State m_state;
    std::int32_t m_version = 0;
};

template <typename TKey, typename TElement>
void SerializableLookup<TKey, TElement>::Add(const TKey& key, TElement element)
{
    if (detail::IsAbsent(key))
        throw ArgumentNullError("key");
    if (m_state.buckets.empty())
        Initialize(0, false);
    const std::int32_t hash = detail::EntryHash(key);
    if (m_state.count == Capacity())
        Resize();
    const auto slot = static_cast<std::size_t>(m_state.count++);
    m_state.entriesHashCode[slot] = hash;
    m_state.entriesKey[slot] = key;
    m_state.entriesValue[slot] = std::move(element);
    const auto bucket = static_cast<std::size_t>(hash % Capacity());
    m_state.entriesNext[slot] = m_state.buckets[bucket];
    m_state.buckets[bucket] = static_cast<std::int32_t>(slot);
    ++m_version;
}

template <typename TKey, typename TElement>
void SerializableLookup<TKey, TElement>::Resize()
{
    const std::int32_t size = HashHelpers::ExpandPrime(m_state.count);
    std::vector<std::int32_t> buckets(static_cast<std::size_t>(size), -1);
    m_state.entriesHashCode.resize(static_cast<std::size_t>(size), 0);
    m_state.entriesNext.resize(static_cast<std::size_t>(size), -1);
    m_state.entriesKey.resize(static_cast<std::size_t>(size), TKey());
    m_state.entriesValue.resize(static_cast<std::size_t>(size), TElement());
    for (std::int32_t i = 0; i < m_state.count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        const auto bucket = static_cast<std::size_t>(m_state.entriesHashCode[slot] % size);
        m_state.entriesNext[slot] = buckets[bucket];
        buckets[bucket] = i;
    }
    m_state.buckets = std::move(buckets);
}

template <typename TKey, typename TElement>
void SerializableLookup<TKey, TElement>::Clear()
{
    if (m_state.count <= 0)
        return;
    std::fill(m_state.buckets.begin(), m_state.buckets.end(), -1);
    for (std::int32_t i = 0; i < m_state.count; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        m_state.entriesHashCode[slot] = 0;
        m_state.entriesNext[slot] = -1;
        m_state.entriesKey[slot] = TKey();
        m_state.entriesValue[slot] = TElement();
    }
    m_state.count = 0;
    ++m_version;
}

template <typename TKey, typename TElement>
void SerializableLookup<TKey, TElement>::TrimExcess()
{
    SerializableLookup packed(Count(), true);
    for (const Grouping& grouping : Groupings()) {
        for (const std::int32_t i : [&] {
                 std::vector<std::int32_t> indexes = FindEntries(grouping.Key());
                 std::reverse(indexes.begin(), indexes.end());
                 return indexes;
             }())
            packed.Add(grouping.Key(), m_state.entriesValue[static_cast<std::size_t>(i)]);
    }
    const std::int32_t version = m_version;
    m_state = std::move(packed.m_state);
    m_version = version;
}

} // namespace SerializableCollections
