/*
 * Applies each list change twice, first as a command handed to Record and then to the in-memory
 * vector, so the order of commands matches the order of edits. Positions are checked before either
 * step. Removal by value relies on IndexOf, so both agree on which item counts as equal.
 */
#include "storage/ListValue.h"

#include "storage/Command.h"

#include <algorithm>
#include <stdexcept>

namespace Quendle::Core::Storage {

ListValue::ListValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                     std::span<const Value> values)
    : KeyValue(std::move(key), storage, std::move(journal))
{
    Record(Command::List::BulkSet, values);
    m_collection.assign(values.begin(), values.end());
}

void ListValue::Add(Value item)
{
    // The span borrows `item`, so this must come before the move below empties it.
    Record(Command::List::Add, std::span<const Value>(&item, 1));
    m_collection.push_back(std::move(item));
}

void ListValue::Insert(std::int32_t index, Value item)
{
    // An index equal to Count() is allowed and appends: with 3 items, 0 to 3 pass.
    if (index < 0 || index > Count()) {
        throw std::out_of_range("list index out of range");
    }
    const Value arguments[] = {Value(index), item};
    Record(Command::List::Insert, arguments);
    m_collection.insert(m_collection.begin() + index, std::move(item));
}

void ListValue::RemoveAt(std::int32_t index)
{
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list index out of range");
    }
    const Value argument(index);
    Record(Command::List::RemoveAt, std::span<const Value>(&argument, 1));
    m_collection.erase(m_collection.begin() + index);
}

bool ListValue::Remove(const Value& item)
{
    Record(Command::List::Remove, std::span<const Value>(&item, 1));
    const std::int32_t index = IndexOf(item);
    if (index < 0) {
        return false;
    }
    // `item` may refer to an element of this list, so it must not be read after the erase.
    m_collection.erase(m_collection.begin() + index);
    return true;
}

void ListValue::Clear()
{
    Record(Command::List::Clear, {});
    m_collection.clear();
}

// The reference points into the vector; a later insertion or removal can invalidate it.
const Value& ListValue::operator[](std::int32_t index) const
{
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("list index out of range");
    }
    return m_collection[static_cast<std::size_t>(index)];
}

std::int32_t ListValue::IndexOf(const Value& item) const
{
    // Scans from the front, so duplicates yield the lowest index: b in [a, b, b] gives 1.
    const auto found = std::find_if(m_collection.begin(), m_collection.end(),
                                    [&item](const Value& candidate) { return candidate.Equals(item); });
    return found == m_collection.end() ? -1 : static_cast<std::int32_t>(found - m_collection.begin());
}

} // namespace Quendle::Core::Storage
