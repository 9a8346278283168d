#pragma once
// The key → entry table of a game string file, remembering the order in which keys were
// first added (replacing a key's entry keeps its place), so that listings come out in file
// order. Lookups are exact. A plain copyable value; main thread only.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/data/StringTableEntry.h"

namespace Data {

class StringTableDictionary {
public:
    using Item = std::pair<std::string, StringTableEntry>;

    bool Contains(const std::string& key) const { return m_index.contains(key); }
    const StringTableEntry* Find(const std::string& key) const
    {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &m_items[found->second].second;
    }
    // Adds the key at the end, or replaces the entry of a key already present in place.
    void Set(std::string key, StringTableEntry entry)
    {
        const auto [position, added] = m_index.try_emplace(key, m_items.size());
        if (added) {
            m_items.emplace_back(std::move(key), std::move(entry));
        } else {
            m_items[position->second].second = std::move(entry);
        }
    }
    void Clear()
    {
        m_index.clear();
        m_items.clear();
    }
    std::size_t Size() const { return m_items.size(); }
    // In order of first addition.
    const std::vector<Item>& Items() const { return m_items; }

private:
    std::unordered_map<std::string, std::size_t> m_index;
    std::vector<Item> m_items;
};

} // namespace Data
