#pragma once
// A hash dictionary whose whole state is plain integers and arrays, so that it can be a
// persisted field of a component or data asset and work at once when restored.
//
// A chained hash table with a free list and prime capacities, its entries split into four
// parallel arrays (hash codes, chain links, keys, values). New entries go to the head of
// their chain; freed slots are reused, the most recently freed first, before the arrays
// grow (3, 7, 17, 37, 89 ...). Enumeration walks the slots in order, skipping freed ones:
// insertion order until something is removed. Hash codes are std::hash of the key with the
// sign bit cleared, stored with the entries and never recomputed, so a restored state finds
// its keys only when the key type's hash is the same in every run (true of integers and,
// with our standard library, of std::string).
//
// Keys are unique under operator== and never absent (a null pointer or empty optional
// key raises ArgumentNullError). Misuse raises the errors of CollectionErrors.h: Add of a
// present key, Get of a missing one, an enumerator stepped after the dictionary changed.
// Every change but growth and TrimExcess moves the version on.
//
// The untyped interface takes keys and values as std::any, tested at run time (an empty any
// is an absent key or value): a key of another type reads as nothing, and writing one, or a
// value of another type, raises "Arg_WrongType".
//
// Persisted state: GetState() hands out the eight persisted fields; Restore() takes them
// back after checking that they describe a sound table (equal array lengths, counts and
// links in range, chains and the free list without cycles, every live entry on the chain of
// its own bucket, stored with its key's hash, no key twice). A damaged state is refused with a log line and the dictionary keeps what
// it held; nothing is rehashed. One thread at a time.

#include "core/collections/SerializableCollections/CollectionErrors.h"
#include "core/collections/SerializableCollections/HashHelpers.h"
#include "core/collections/SerializableCollections/KeyTraits.h"
#include "core/collections/SerializableCollections/StateCheck.h"

#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace SerializableCollections {

template <typename TKey, typename TValue>
class SerializableDictionary {
public:
    using KeyValuePair = std::pair<TKey, TValue>;

    // The persisted fields, as the platform's serialisation saves them.
    struct State {
        std::vector<std::int32_t> buckets;
        std::int32_t count = 0;
        std::vector<std::int32_t> entriesHashCode;
        std::vector<std::int32_t> entriesNext;
        std::vector<TKey> entriesKey;
        std::vector<TValue> entriesValue;
        std::int32_t freeCount = 0;
        std::int32_t freeList = -1;
    };

    // An untyped key and value.
    struct DictionaryEntry {
        std::any Key;
        std::any Value;
    };
    // What an enumerator's untyped current item is.
    enum class EnumeratorMode { DictEntry = 1, KeyValuePair = 2 };

    class Enumerator;
    class KeyCollection;
    class ValueCollection;

    SerializableDictionary() { Initialize(0, false); }
    // Capacity GetPrime(initialCapacity); a negative one raises "Arg_HTCapacityOverflow".
    explicit SerializableDictionary(std::int32_t initialCapacity) { Initialize(initialCapacity, false); }

    std::int32_t Count() const noexcept { return m_state.count - m_state.freeCount; }
    std::int32_t Capacity() const noexcept { return static_cast<std::int32_t>(m_state.buckets.size()); }
    std::int32_t Version() const noexcept { return m_version; }
    std::equal_to<TKey> Comparer() const { return {}; }
    bool IsReadOnly() const noexcept { return false; }

    // The key's value; a missing key raises KeyNotFoundError.
    const TValue& Get(const TKey& key) const
    {
        const std::int32_t i = FindEntry(key);
        if (i < 0)
            throw KeyNotFoundError();
        return m_state.entriesValue[static_cast<std::size_t>(i)];
    }
    // Adds the key or replaces its value.
    void Set(const TKey& key, TValue value) { Insert(key, std::move(value), false); }
    // A present key raises "Argument_AddingDuplicate" and changes nothing.
    void Add(const TKey& key, TValue value) { Insert(key, std::move(value), true); }
    void Add(const KeyValuePair& pair) { Add(pair.first, pair.second); }
    bool ContainsKey(const TKey& key) const { return FindEntry(key) >= 0; }
    bool ContainsValue(const TValue& value) const
    {
        for (std::int32_t i = 0; i < m_state.count; ++i) {
            if (m_state.entriesHashCode[Index(i)] >= 0 && m_state.entriesValue[Index(i)] == value)
                return true;
        }
        return false;
    }
    bool TryGetValue(const TKey& key, TValue& value) const
    {
        const std::int32_t i = FindEntry(key);
        if (i >= 0) {
            value = m_state.entriesValue[Index(i)];
            return true;
        }
        value = TValue();
        return false;
    }
    // A pointer to the key's value, or null.
    const TValue* Find(const TKey& key) const
    {
        const std::int32_t i = FindEntry(key);
        return i >= 0 ? &m_state.entriesValue[Index(i)] : nullptr;
    }
    // True when the key is present with an equal value.
    bool Contains(const KeyValuePair& pair) const
    {
        const std::int32_t i = FindEntry(pair.first);
        return i >= 0 && m_state.entriesValue[Index(i)] == pair.second;
    }
    bool Remove(const TKey& key);
    bool Remove(const KeyValuePair& pair) { return Contains(pair) && Remove(pair.first); }
    void Clear();
    // Packs the live entries into slots 0 to Count() - 1, in their order, and cuts the
    // capacity to exactly Count().
    void TrimExcess();
    // The live entries as pairs, in slot order, into `array` from `index` on.
    void CopyTo(std::span<KeyValuePair> array, std::int32_t index) const
    {
        CheckCopyRange(array.size(), index, Count());
        std::size_t at = static_cast<std::size_t>(index);
        for (std::int32_t i = 0; i < m_state.count; ++i) {
            if (m_state.entriesHashCode[Index(i)] >= 0)
                array[at++] = KeyValuePair(m_state.entriesKey[Index(i)], m_state.entriesValue[Index(i)]);
        }
    }

    Enumerator GetEnumerator() const { return Enumerator(*this); }

    // Untyped access. An absent key raises ArgumentNullError("key") everywhere.
    static bool IsCompatibleKey(const std::any& key)
    {
        const TKey* typed = std::any_cast<TKey>(&key);
        if (!key.has_value() || (typed != nullptr && detail::IsAbsent(*typed)))
            throw ArgumentNullError("key");
        return typed != nullptr;
    }
    // The value as an any, or an empty any for a key of another type or one not present.
    std::any GetUntyped(const std::any& key) const
    {
        if (!IsCompatibleKey(key))
            return {};
        const TValue* found = Find(*std::any_cast<TKey>(&key));
        return found != nullptr ? std::any(*found) : std::any();
    }
    void SetUntyped(const std::any& key, const std::any& value)
    {
        const auto [typedKey, typedValue] = Untyped(key, value);
        Set(typedKey, typedValue);
    }
    void AddUntyped(const std::any& key, const std::any& value)
    {
        const auto [typedKey, typedValue] = Untyped(key, value);
        Add(typedKey, typedValue);
    }
    bool ContainsUntyped(const std::any& key) const { return IsCompatibleKey(key) && ContainsKey(*std::any_cast<TKey>(&key)); }
    void RemoveUntyped(const std::any& key)
    {
        if (IsCompatibleKey(key))
            Remove(*std::any_cast<TKey>(&key));
    }
    bool IsFixedSize() const noexcept { return false; }
    bool IsSynchronized() const noexcept { return false; }
    Enumerator GetUntypedEnumerator() const { return Enumerator(*this, EnumeratorMode::DictEntry); }
    // The live entries in slot order, as untyped entries, or as pairs held in anys.
    void CopyToUntyped(std::span<DictionaryEntry> array, std::int32_t index) const
    {
        CheckCopyRange(array.size(), index, Count());
        std::size_t at = static_cast<std::size_t>(index);
        for (const auto& pair : *this)
            array[at++] = DictionaryEntry{pair.first, pair.second};
    }
    void CopyToUntyped(std::span<std::any> array, std::int32_t index) const
    {
        CheckCopyRange(array.size(), index, Count());
        std::size_t at = static_cast<std::size_t>(index);
        for (const auto& pair : *this)
            array[at++] = pair;
    }

    KeyCollection Keys() const { return KeyCollection(*this); }
    ValueCollection Values() const { return ValueCollection(*this); }

    // Range-for over the pairs, with the enumerator's version check.
    class Iterator {
    public:
        using value_type = KeyValuePair;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        explicit Iterator(const SerializableDictionary& dictionary) : m_enumerator(dictionary), m_more(m_enumerator.MoveNext()) {}
        const KeyValuePair& operator*() const { return m_enumerator.Current(); }
        const KeyValuePair* operator->() const { return &m_enumerator.Current(); }
        Iterator& operator++()
        {
            m_more = m_enumerator.MoveNext();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const noexcept { return !m_more; }

    private:
        Enumerator m_enumerator{};
        bool m_more = false;
    };
    Iterator begin() const { return Iterator(*this); }
    std::default_sentinel_t end() const noexcept { return {}; }

    // The persisted fields.
    const State& GetState() const noexcept { return m_state; }
    // Takes a persisted state back when it is sound; false (logged) leaves this as it was.
    bool Restore(State state)
    {
        std::string fault;
        if (!CheckState(state, fault)) {
            detail::ReportDamage("dictionary", fault);
            return false;
        }
        m_state = std::move(state);
        return true;
    }
    // Why `state` is not a sound table, or true.
    static bool CheckState(const State& state, std::string& fault)
    {
        const std::size_t capacity = state.buckets.size();
        if (state.entriesHashCode.size() != capacity || state.entriesNext.size() != capacity ||
            state.entriesKey.size() != capacity || state.entriesValue.size() != capacity) {
            fault = "array lengths differ";
            return false;
        }
        if (!detail::CheckChains(state.buckets, state.count, state.entriesHashCode, state.entriesNext, state.freeCount,
                                 state.freeList, true, fault))
            return false;
        return CheckKeys(state, fault);
    }

    class Enumerator {
    public:
        Enumerator() = default;
        explicit Enumerator(const SerializableDictionary& dictionary, EnumeratorMode mode = EnumeratorMode::KeyValuePair)
            : m_dictionary(&dictionary), m_version(dictionary.m_version), m_mode(mode)
        {
        }
        // Steps to the next live entry; a changed dictionary raises "InvalidOperation_EnumFailedVersion".
        bool MoveNext()
        {
            CheckVersion();
            const State& state = m_dictionary->m_state;
            while (m_index < state.count) {
                const std::size_t i = Index(m_index++);
                if (state.entriesHashCode[i] >= 0) {
                    m_current = KeyValuePair(state.entriesKey[i], state.entriesValue[i]);
                    return true;
                }
            }
            m_index = state.count + 1;
            m_current = KeyValuePair();
            return false;
        }
        // The current pair; the empty pair before the first step and after the end.
        const KeyValuePair& Current() const noexcept { return m_current; }
        // The untyped current item (an entry or a pair, by the enumerator's mode), and the
        // current entry, key and value; before the first step and after the end they raise
        // "InvalidOperation_EnumOpCantHappen".
        std::any UntypedCurrent() const
        {
            CheckPosition();
            if (m_mode == EnumeratorMode::DictEntry)
                return DictionaryEntry{m_current.first, m_current.second};
            return m_current;
        }
        DictionaryEntry Entry() const
        {
            CheckPosition();
            return DictionaryEntry{m_current.first, m_current.second};
        }
        const TKey& Key() const
        {
            CheckPosition();
            return m_current.first;
        }
        const TValue& Value() const
        {
            CheckPosition();
            return m_current.second;
        }
        void Reset()
        {
            CheckVersion();
            m_index = 0;
            m_current = KeyValuePair();
        }
        void Dispose() noexcept {}

    private:
        void CheckVersion() const
        {
            if (m_version != m_dictionary->m_version)
                throw InvalidOperationError(SR::InvalidOperation_EnumFailedVersion);
        }
        void CheckPosition() const
        {
            if (m_index == 0 || m_index == m_dictionary->m_state.count + 1)
                throw InvalidOperationError(SR::InvalidOperation_EnumOpCantHappen);
        }

        const SerializableDictionary* m_dictionary = nullptr;
        std::int32_t m_version = 0;
        EnumeratorMode m_mode = EnumeratorMode::KeyValuePair;
        std::int32_t m_index = 0;
        KeyValuePair m_current{};
    };

    // A live read-only view of the keys (or values) in slot order.
    template <bool Keys>
    class View {
    public:
        using Item = std::conditional_t<Keys, TKey, TValue>;
        explicit View(const SerializableDictionary& dictionary) : m_dictionary(&dictionary) {}
        std::int32_t Count() const noexcept { return m_dictionary->Count(); }
        bool IsReadOnly() const noexcept { return true; }
        bool Contains(const Item& item) const
        {
            if constexpr (Keys)
                return m_dictionary->ContainsKey(item);
            else
                return m_dictionary->ContainsValue(item);
        }
        void CopyTo(std::span<Item> array, std::int32_t index) const
        {
            CheckCopyRange(array.size(), index, Count());
            const State& state = m_dictionary->m_state;
            std::size_t at = static_cast<std::size_t>(index);
            for (std::int32_t i = 0; i < state.count; ++i) {
                if (state.entriesHashCode[Index(i)] < 0)
                    continue;
                if constexpr (Keys)
                    array[at++] = state.entriesKey[Index(i)];
                else
                    array[at++] = state.entriesValue[Index(i)];
            }
        }
        // Changing the dictionary through a view is refused.
        [[noreturn]] void Add(const Item&) const { throw NotSupportedError(Refusal()); }
        [[noreturn]] void Remove(const Item&) const { throw NotSupportedError(Refusal()); }
        [[noreturn]] void Clear() const { throw NotSupportedError(Refusal()); }

        class Enumerator {
        public:
            explicit Enumerator(const SerializableDictionary& dictionary) : m_inner(dictionary) {}
            bool MoveNext() { return m_inner.MoveNext(); }
            const Item& Current() const noexcept
            {
                if constexpr (Keys)
                    return m_inner.Current().first;
                else
                    return m_inner.Current().second;
            }
            void Reset() { m_inner.Reset(); }
            void Dispose() noexcept {}

        private:
            typename SerializableDictionary::Enumerator m_inner;
        };
        Enumerator GetEnumerator() const { return Enumerator(*m_dictionary); }

    private:
        static std::string_view Refusal() { return Keys ? SR::NotSupported_KeyCollectionSet : SR::NotSupported_ValueCollectionSet; }
        const SerializableDictionary* m_dictionary;
    };
    class KeyCollection : public View<true> {
        using View<true>::View;
    };
    class ValueCollection : public View<false> {
        using View<false>::View;
    };

private:
    SerializableDictionary(std::int32_t staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }

    static std::size_t Index(std::int32_t i) noexcept { return static_cast<std::size_t>(i); }

    // The typed key and value of an untyped write, or the error that refuses it.
    static std::pair<TKey, TValue> Untyped(const std::any& key, const std::any& value)
    {
        if (!key.has_value())
            throw ArgumentNullError("key");
        const TKey* typedKey = std::any_cast<TKey>(&key);
        if (typedKey == nullptr)
            throw ArgumentError(SR::Arg_WrongType, "key");
        if (!value.has_value())
            return {*typedKey, TValue()};
        const TValue* typedValue = std::any_cast<TValue>(&value);
        if (typedValue == nullptr)
            throw ArgumentError(SR::Arg_WrongType, "value");
        return {*typedKey, *typedValue};
    }

    static void CheckCopyRange(std::size_t length, std::int32_t index, std::int32_t needed)
    {
        if (index < 0 || static_cast<std::size_t>(index) > length)
            throw ArgumentOutOfRangeError("index", index, SR::ArgumentOutOfRange_Index);
        if (length - static_cast<std::size_t>(index) < static_cast<std::size_t>(needed))
            throw ArgumentError(SR::Arg_ArrayPlusOffTooSmall);
    }

    void Initialize(std::int32_t capacity, bool forceSize)
    {
        const std::int32_t size = forceSize ? capacity : HashHelpers::GetPrime(capacity);
        State state;
        state.buckets.assign(Index(size), -1);
        state.entriesHashCode.assign(Index(size), 0);
        state.entriesNext.assign(Index(size), 0);
        state.entriesKey.assign(Index(size), TKey());
        state.entriesValue.assign(Index(size), TValue());
        m_state = std::move(state);
    }

    std::int32_t FindEntry(const TKey& key) const
    {
        if (m_state.buckets.empty() || detail::IsAbsent(key))
            return -1;
        const std::int32_t hash = detail::EntryHash(key);
        for (std::int32_t i = m_state.buckets[Index(hash % Capacity())]; i >= 0; i = m_state.entriesNext[Index(i)]) {
            if (m_state.entriesHashCode[Index(i)] == hash && m_state.entriesKey[Index(i)] == key)
                return i;
        }
        return -1;
    }

    // Every live entry's key is present and stored with its own hash, and no key is stored
    // twice (equal keys have equal hashes, so they would share one chain). A table breaking
    // this would find a key under one slot and add it again under another.
    static bool CheckKeys(const State& state, std::string& fault)
    {
        for (std::int32_t head : state.buckets) {
            for (std::int32_t i = head; i >= 0; i = state.entriesNext[Index(i)]) {
                const TKey& key = state.entriesKey[Index(i)];
                if (detail::IsAbsent(key) || state.entriesHashCode[Index(i)] != detail::EntryHash(key)) {
                    fault = "entry " + std::to_string(i) + " is not stored under its key's hash";
                    return false;
                }
                for (std::int32_t j = state.entriesNext[Index(i)]; j >= 0; j = state.entriesNext[Index(j)]) {
                    if (state.entriesHashCode[Index(j)] == state.entriesHashCode[Index(i)] &&
                        state.entriesKey[Index(j)] == key) {
                        fault = "entries " + std::to_string(i) + " and " + std::to_string(j) + " hold the same key";
                        return false;
                    }
                }
            }
        }
        return true;
    }

    void Insert(const TKey& key, TValue value, bool add);
    void Resize();

    State m_state;
    std::int32_t m_version = 0;
};

template <typename TKey, typename TValue>
void SerializableDictionary<TKey, TValue>::Insert(const TKey& key, TValue value, bool add)
{
    if (detail::IsAbsent(key))
        throw ArgumentNullError("key");
    if (m_state.buckets.empty())
        Initialize(0, false);
    const std::int32_t hash = detail::EntryHash(key);
    std::int32_t bucket = hash % Capacity();
    for (std::int32_t i = m_state.buckets[Index(bucket)]; i >= 0; i = m_state.entriesNext[Index(i)]) {
        if (m_state.entriesHashCode[Index(i)] == hash && m_state.entriesKey[Index(i)] == key) {
            if (add)
                throw ArgumentError(SR::Argument_AddingDuplicate);
            m_state.entriesValue[Index(i)] = std::move(value);
            ++m_version;
            return;
        }
    }
    std::int32_t slot = 0;
    if (m_state.freeCount > 0) {
        slot = m_state.freeList;
        m_state.freeList = m_state.entriesNext[Index(slot)];
        --m_state.freeCount;
    } else {
        if (m_state.count == Capacity()) {
            Resize();
            bucket = hash % Capacity();
        }
        slot = m_state.count++;
    }
    m_state.entriesHashCode[Index(slot)] = hash;
    m_state.entriesNext[Index(slot)] = m_state.buckets[Index(bucket)];
    m_state.entriesKey[Index(slot)] = key;
    m_state.entriesValue[Index(slot)] = std::move(value);
    m_state.buckets[Index(bucket)] = slot;
    ++m_version;
}

template <typename TKey, typename TValue>
void SerializableDictionary<TKey, TValue>::Resize()
{
    const std::int32_t size = HashHelpers::ExpandPrime(m_state.count);
    std::vector<std::int32_t> buckets(Index(size), -1);
    m_state.entriesHashCode.resize(Index(size), 0);
    m_state.entriesNext.resize(Index(size), 0);
    m_state.entriesKey.resize(Index(size), TKey());
    m_state.entriesValue.resize(Index(size), TValue());
    for (std::int32_t i = 0; i < m_state.count; ++i) {
        const std::int32_t hash = m_state.entriesHashCode[Index(i)];
        if (hash < 0)
            continue;
        const std::int32_t bucket = hash % size;
        m_state.entriesNext[Index(i)] = buckets[Index(bucket)];
        buckets[Index(bucket)] = i;
    }
    m_state.buckets = std::move(buckets);
}

template <typename TKey, typename TValue>
bool SerializableDictionary<TKey, TValue>::Remove(const TKey& key)
{
    if (detail::IsAbsent(key))
        throw ArgumentNullError("key");
    if (m_state.buckets.empty())
        return false;
    const std::int32_t hash = detail::EntryHash(key);
    const std::int32_t bucket = hash % Capacity();
    std::int32_t last = -1;
    for (std::int32_t i = m_state.buckets[Index(bucket)]; i >= 0; last = i, i = m_state.entriesNext[Index(i)]) {
        if (m_state.entriesHashCode[Index(i)] != hash || !(m_state.entriesKey[Index(i)] == key))
            continue;
        if (last < 0)
            m_state.buckets[Index(bucket)] = m_state.entriesNext[Index(i)];
        else
            m_state.entriesNext[Index(last)] = m_state.entriesNext[Index(i)];
        m_state.entriesHashCode[Index(i)] = -1;
        m_state.entriesNext[Index(i)] = m_state.freeList;
        m_state.entriesKey[Index(i)] = TKey();
        m_state.entriesValue[Index(i)] = TValue();
        m_state.freeList = i;
        ++m_state.freeCount;
        ++m_version;
        return true;
    }
    return false;
}

template <typename TKey, typename TValue>
void SerializableDictionary<TKey, TValue>::Clear()
{
    if (m_state.count <= 0)
        return;
    std::fill(m_state.buckets.begin(), m_state.buckets.end(), -1);
    for (std::int32_t i = 0; i < m_state.count; ++i) {
        m_state.entriesHashCode[Index(i)] = 0;
        m_state.entriesNext[Index(i)] = 0;
        m_state.entriesKey[Index(i)] = TKey();
        m_state.entriesValue[Index(i)] = TValue();
    }
    m_state.count = 0;
    m_state.freeList = -1;
    m_state.freeCount = 0;
    ++m_version;
}

template <typename TKey, typename TValue>
void SerializableDictionary<TKey, TValue>::TrimExcess()
{
    SerializableDictionary packed(Count(), true);
    for (std::int32_t i = 0; i < m_state.count; ++i) {
        if (m_state.entriesHashCode[Index(i)] >= 0)
            packed.Add(m_state.entriesKey[Index(i)], m_state.entriesValue[Index(i)]);
    }
    m_state = std::move(packed.m_state);
}

} // namespace SerializableCollections
