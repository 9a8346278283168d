#pragma once
// An entry holding an ordered list of Values.
//
// Every mutator checks its arguments first (an index outside the list raises
// std::out_of_range, the caller's mistake, and records nothing), then records its command
// when attached, then changes the list. Note that the index setter inserts, as it always has:
// SetItem(i, x) records "LINS" and the list grows by one. Main thread.

#include "storage/KeyValue.h"

#include <cstdint>
#include <vector>

namespace Quendle::Core::Storage {

class ListValue final : public KeyValue {
public:
    // An empty list; records nothing.
    ListValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal)
        : KeyValue(std::move(key), storage, std::move(journal))
    {
    }
    // Records "LBLK" with every value when attached, then holds them.
    ListValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal, std::span<const Value> values);

    void Add(Value item);
    void Insert(std::int32_t index, Value item);
    void RemoveAt(std::int32_t index);
    // Records "LREM" whether or not the item is present; removes the first equal item.
    bool Remove(const Value& item);
    // Records "LCLR" even when already empty.
    void Clear();
    // The same as Insert(index, item).
    void SetItem(std::int32_t index, Value item) { Insert(index, std::move(item)); }

    const Value& operator[](std::int32_t index) const;
    std::int32_t IndexOf(const Value& item) const;
    bool Contains(const Value& item) const { return IndexOf(item) >= 0; }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_collection.size()); }
    const std::vector<Value>& Items() const { return m_collection; }
    auto begin() const { return m_collection.begin(); }
    auto end() const { return m_collection.end(); }

private:
    std::vector<Value> m_collection;
};

} // namespace Quendle::Core::Storage
