#pragma once
// A read-only view of a dictionary (an ordered std::map unless told otherwise).
//
// The view does not copy: changes its owner makes to the wrapped dictionary show through
// at once, and the wrapped dictionary must outlive the view. A view made without a
// dictionary wraps an empty one of its own. Every changing operation throws
// std::logic_error "This dictionary is read-only" and changes nothing. Copies are cheap
// and see the same dictionary. Same threading as the wrapped dictionary.

#include <map>
#include <memory>
#include <ranges>
#include <span>
#include <stdexcept>
#include <utility>

namespace Quendle::Core::Collections {

template <class TKey, class TValue, class Map = std::map<TKey, TValue>>
class ReadOnlyDictionary {
public:
    using value_type = typename Map::value_type;
    using const_iterator = typename Map::const_iterator;

    ReadOnlyDictionary() : m_empty(std::make_shared<const Map>()), m_dictionary(m_empty.get()) {}
    explicit ReadOnlyDictionary(const Map& dictionary) : m_dictionary(&dictionary) {}

    bool ContainsKey(const TKey& key) const { return m_dictionary->find(key) != m_dictionary->end(); }

    bool TryGetValue(const TKey& key, TValue& value) const
    {
        const auto found = m_dictionary->find(key);
        if (found == m_dictionary->end()) {
            value = TValue{};
            return false;
        }
        value = found->second;
        return true;
    }

    // A missing key throws std::out_of_range.
    const TValue& operator[](const TKey& key) const { return m_dictionary->at(key); }

    auto Keys() const { return std::views::keys(*m_dictionary); }
    auto Values() const { return std::views::values(*m_dictionary); }
    int Count() const { return static_cast<int>(m_dictionary->size()); }

    // Whether the key is present with an equal value.
    bool Contains(const value_type& pair) const
    {
        const auto found = m_dictionary->find(pair.first);
        return found != m_dictionary->end() && found->second == pair.second;
    }

    // Copies every pair, in the dictionary's order, to array[arrayIndex...]; a range that
    // does not fit throws std::out_of_range.
    void CopyTo(std::span<std::pair<TKey, TValue>> array, int arrayIndex) const
    {
        if (arrayIndex < 0 || static_cast<std::size_t>(arrayIndex) > array.size()
            || array.size() - static_cast<std::size_t>(arrayIndex) < m_dictionary->size()) {
            throw std::out_of_range("ReadOnlyDictionary::CopyTo: the array is too small");
        }
        std::size_t at = static_cast<std::size_t>(arrayIndex);
        for (const auto& [key, value] : *m_dictionary) {
            array[at++] = {key, value};
        }
    }

    const_iterator begin() const { return m_dictionary->begin(); }
    const_iterator end() const { return m_dictionary->end(); }

    bool IsReadOnly() const { return true; }

    [[noreturn]] void Add(const TKey&, const TValue&) { ReadOnly(); }
    [[noreturn]] void Add(const value_type&) { ReadOnly(); }
    [[noreturn]] void Remove(const TKey&) { ReadOnly(); }
    [[noreturn]] void Remove(const value_type&) { ReadOnly(); }
    // The indexer's set.
    [[noreturn]] void Set(const TKey&, const TValue&) { ReadOnly(); }
    [[noreturn]] void Clear() { ReadOnly(); }

private:
    [[noreturn]] static void ReadOnly() { throw std::logic_error("This dictionary is read-only"); }

    std::shared_ptr<const Map> m_empty;
    const Map* m_dictionary;
};

} // namespace Quendle::Core::Collections
