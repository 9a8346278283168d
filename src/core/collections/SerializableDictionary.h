#pragma once
// A small dictionary held in two parallel lists, one of keys and one of values, both
// persisted fields, so it can be a persisted field of a component or data asset. It
// searches linearly from the front (operator==), keeps its pairs in insertion order and has
// no hashing and no change counter: an enumerator reads positions live, and a change while
// it runs is not detected. A null key is an ordinary key. Not the hashing
// SerializableCollections::SerializableDictionary, which shares its simple name.
//
// Keys() and Values() are the lists themselves; whoever changes them keeps both the same
// length. Restore() refuses lists of different lengths with a log line, and every read of a
// value is bounds-checked, so lists made unequal by hand raise std::out_of_range instead of
// reading outside them. Misuse raises: Get of a missing key (KeyNotFoundError), At outside
// the pairs (std::out_of_range), CopyTo (not implemented, std::logic_error). One thread at a time.

#include "core/collections/SerializableCollections/CollectionErrors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Quendle::Core::Collections {

namespace detail {
void ReportUnequalLists(std::size_t keys, std::size_t values);
}

template <typename K, typename V>
class SerializableDictionary {
public:
    using KeyValuePair = std::pair<K, V>;

    std::vector<K> m_keys;
    std::vector<V> m_values;

    SerializableDictionary() = default;

    KeyValuePair At(std::int32_t index) const
    {
        if (index < 0 || static_cast<std::size_t>(index) >= m_keys.size())
            throw std::out_of_range("index");
        const auto i = static_cast<std::size_t>(index);
        return KeyValuePair(m_keys[i], m_values.at(i));
    }
    const V& Get(const K& key) const
    {
        const std::ptrdiff_t i = Position(key);
        if (i < 0)
            throw SerializableCollections::KeyNotFoundError();
        return m_values.at(static_cast<std::size_t>(i));
    }
    // Replaces a present key's value, or appends the pair.
    void Set(const K& key, V value)
    {
        const std::ptrdiff_t i = Position(key);
        if (i >= 0) {
            m_values.at(static_cast<std::size_t>(i)) = std::move(value);
            return;
        }
        m_keys.push_back(key);
        m_values.push_back(std::move(value));
    }
    // The same as Set: a present key's value is replaced.
    void Add(const K& key, V value) { Set(key, std::move(value)); }
    void Add(const KeyValuePair& pair) { Set(pair.first, pair.second); }
    bool Remove(const K& key)
    {
        const std::ptrdiff_t i = Position(key);
        if (i < 0)
            return false;
        if (static_cast<std::size_t>(i) >= m_values.size())
            throw std::out_of_range("index");
        m_keys.erase(m_keys.begin() + i);
        m_values.erase(m_values.begin() + i);
        return true;
    }
    bool Remove(const KeyValuePair& pair) { return Contains(pair) && Remove(pair.first); }
    bool ContainsKey(const K& key) const { return Position(key) >= 0; }
    bool TryGetValue(const K& key, V& value) const
    {
        const std::ptrdiff_t i = Position(key);
        if (i < 0) {
            value = V();
            return false;
        }
        value = m_values.at(static_cast<std::size_t>(i));
        return true;
    }
    bool Contains(const KeyValuePair& pair) const
    {
        const std::ptrdiff_t i = Position(pair.first);
        return i >= 0 && pair.second == m_values.at(static_cast<std::size_t>(i));
    }
    std::vector<K>& Keys() noexcept { return m_keys; }
    std::vector<V>& Values() noexcept { return m_values; }
    void Clear()
    {
        m_keys.clear();
        m_values.clear();
    }
    [[noreturn]] void CopyTo(std::vector<KeyValuePair>&, std::int32_t) const
    {
        throw std::logic_error("The method or operation is not implemented.");
    }
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(m_keys.size()); }
    bool IsReadOnly() const noexcept { return false; }

    // Takes persisted lists back; lists of different lengths are refused (logged).
    bool Restore(std::vector<K> keys, std::vector<V> values)
    {
        if (keys.size() != values.size()) {
            detail::ReportUnequalLists(keys.size(), values.size());
            return false;
        }
        m_keys = std::move(keys);
        m_values = std::move(values);
        return true;
    }

    class Enumerator {
    public:
        explicit Enumerator(const SerializableDictionary& dictionary) : m_dictionary(&dictionary) {}
        bool MoveNext()
        {
            ++m_index;
            return m_index < m_dictionary->Count();
        }
        // The pair at the current position, read live; out_of_range before the first step
        // and after the end.
        KeyValuePair Current() const { return m_dictionary->At(m_index); }
        void Reset() noexcept { m_index = -1; }
        void Dispose() noexcept {}

    private:
        std::int32_t m_index = -1;
        const SerializableDictionary* m_dictionary;
    };
    Enumerator GetEnumerator() const { return Enumerator(*this); }

private:
    std::ptrdiff_t Position(const K& key) const
    {
        const auto found = std::find(m_keys.begin(), m_keys.end(), key);
        return found == m_keys.end() ? -1 : found - m_keys.begin();
    }
};

} // namespace Quendle::Core::Collections
