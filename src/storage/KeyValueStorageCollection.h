#pragma once
// The save store's map from key to entry, ordered by the keys' bytes (ordinal order).
// Owns shared references to the entries. Main thread.

#include "storage/KeyValue.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Quendle::Core::Storage {

class KeyValueStorageCollection {
public:
    using Map = std::map<std::string, std::shared_ptr<KeyValue>, std::less<>>;

    KeyValueStorageCollection() { Initialise(); }

    // Nothing to do: every change is already in the journal.
    void Flush() {}
    void Initialise() { m_collection.clear(); }

    // None when absent.
    std::shared_ptr<KeyValue> Get(std::string_view key) const
    {
        const auto found = m_collection.find(key);
        return found == m_collection.end() ? nullptr : found->second;
    }
    // Puts `entry` under `key` and gives back the entry it replaced, if any.
    std::shared_ptr<KeyValue> Set(std::string_view key, std::shared_ptr<KeyValue> entry)
    {
        const auto found = m_collection.find(key);
        if (found == m_collection.end()) {
            m_collection.emplace(std::string(key), std::move(entry));
            return nullptr;
        }
        std::swap(found->second, entry);
        return entry;
    }
    // Takes the entry out and gives it back; none when absent.
    std::shared_ptr<KeyValue> Remove(std::string_view key)
    {
        const auto found = m_collection.find(key);
        if (found == m_collection.end()) {
            return nullptr;
        }
        std::shared_ptr<KeyValue> entry = std::move(found->second);
        m_collection.erase(found);
        return entry;
    }
    bool ContainsKey(std::string_view key) const { return m_collection.find(key) != m_collection.end(); }
    std::size_t Count() const { return m_collection.size(); }
    void Clear() { m_collection.clear(); }

    const Map& Items() const { return m_collection; }
    auto begin() const { return m_collection.begin(); }
    auto end() const { return m_collection.end(); }

private:
    Map m_collection;
};

} // namespace Quendle::Core::Storage
