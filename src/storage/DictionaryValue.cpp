/*
 * Keeps a string-keyed map of values and records its changes as journal commands. The constructors
 * build the whole map aside and record it as one BulkSet before installing it, so a repeated key
 * throws with nothing recorded. Add, Set and Remove skip the recording when nothing would change,
 * and the lookups all go through the map without touching the journal.
 */
#include "storage/DictionaryValue.h"

#include "storage/Command.h"

#include <stdexcept>

namespace Quendle::Core::Storage {

void DictionaryValue::Duplicate()
{
    throw std::invalid_argument("a key appears twice in the dictionary");
}

void DictionaryValue::Adopt(std::span<const Pair> pairs, Map&& built)
{
    // BulkSet takes keys and values in one flat list: the pairs (a, 1) and (b, 2) are recorded as
    // a, 1, b, 2. The list is built only while recording.
    if (IsRecording()) {
        std::vector<Value> items;
        items.reserve(pairs.size() * 2);
        for (const Pair& pair : pairs) {
            items.emplace_back(pair.first);
            items.push_back(pair.second);
        }
        Record(Command::Dictionary::BulkSet, items);
    }
    m_collection = std::move(built);
}

DictionaryValue::DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                                 std::span<const Pair> pairs)
    : KeyValue(std::move(key), storage, std::move(journal))
{
    // The map is built aside first, so that a repeated key fails before anything is recorded.
    Map built;
    built.reserve(pairs.size());
    for (const Pair& pair : pairs) {
        if (!built.emplace(pair.first, pair.second).second) {
            Duplicate();
        }
    }
    Adopt(pairs, std::move(built));
}

DictionaryValue::DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                                 std::vector<Pair>&& pairs)
    : KeyValue(std::move(key), storage, std::move(journal))
{
    Map built;
    built.reserve(pairs.size());
    // Adopt reads the pairs again to record them, so they may be moved from only when nothing is
    // recorded; moving them in the other branch would journal emptied keys and values.
    if (IsRecording()) {
        for (const Pair& pair : pairs) {
            if (!built.emplace(pair.first, pair.second).second) {
                Duplicate();
            }
        }
    } else {
        for (Pair& pair : pairs) {
            if (!built.emplace(std::move(pair.first), std::move(pair.second)).second) {
                Duplicate();
            }
        }
    }
    Adopt(pairs, std::move(built));
}

DictionaryValue::DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                                 std::span<const Value> items)
    : KeyValue(std::move(key), storage, std::move(journal))
{
    Map built;
    built.reserve(items.size() / 2);
    // The items already alternate key and value; the bound keeps items[i + 1] inside the span, so
    // an unpaired last item makes no entry.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        if (!built.emplace(static_cast<std::string>(items[i]), items[i + 1]).second) {
            Duplicate();
        }
    }
    Record(Command::Dictionary::BulkSet, items);
    m_collection = std::move(built);
}

const Value* DictionaryValue::Get(std::string_view key) const
{
    // The returned pointer refers into the map, so it must not be kept across a change to the
    // dictionary.
    const auto found = m_collection.find(key);
    return found == m_collection.end() ? nullptr : &found->second;
}

bool DictionaryValue::TryGetValue(std::string_view key, Value& value) const
{
    const Value* found = Get(key);
    if (found == nullptr) {
        return false;
    }
    value = *found;
    return true;
}

bool DictionaryValue::Contains(const Pair& pair) const
{
    const Value* found = Get(pair.first);
    return found != nullptr && found->Equals(pair.second);
}

void DictionaryValue::Add(std::string_view key, Value value)
{
    // Adding the value already held does nothing and records nothing, while a different value
    // under the same key throws before the journal is touched. Set is the way to replace a value.
    if (const Value* found = Get(key)) {
        if (found->Equals(value)) {
            return;
        }
        throw std::invalid_argument("the dictionary already holds another value under this key");
    }
    const Value arguments[] = {Value(key), value};
    Record(Command::Dictionary::Add, arguments);
    m_collection.emplace(std::string(key), std::move(value));
}

void DictionaryValue::Set(std::string_view key, Value value)
{
    const auto found = m_collection.find(key);
    if (found != m_collection.end() && found->second.Equals(value)) {
        return;
    }
    const Value arguments[] = {Value(key), value};
    // A replacement is recorded with the same command as a new entry. Applying it through this
    // class's Add would throw for a key that holds another value; Set accepts both cases.
    Record(Command::Dictionary::Add, arguments);
    if (found != m_collection.end()) {
        found->second = std::move(value);
    } else {
        m_collection.emplace(std::string(key), std::move(value));
    }
}

bool DictionaryValue::Remove(std::string_view key)
{
    const auto found = m_collection.find(key);
    if (found == m_collection.end()) {
        return false;
    }
    // Made before the erase because `key` may be a view of the erased entry's own key, whose text
    // is gone afterwards.
    const Value argument(key);
    m_collection.erase(found);
    Record(Command::Dictionary::Remove, std::span<const Value>(&argument, 1));
    return true;
}

bool DictionaryValue::Remove(const Pair& pair)
{
    // Removes the entry only when its value matches too; otherwise nothing is recorded.
    return Contains(pair) && Remove(pair.first);
}

void DictionaryValue::Clear()
{
    // Recorded even when the dictionary is already empty.
    Record(Command::Dictionary::Clear, {});
    m_collection.clear();
}

} // namespace Quendle::Core::Storage
