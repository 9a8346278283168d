#include "storage/DictionaryValue.h"

#include "storage/Command.h"

#include <algorithm>
#include <stdexcept>

namespace Quendle::Core::Storage {

void DictionaryValue::CheckUnique(std::span<const std::string_view> keys)
{
    std::vector<std::string_view> sorted(keys.begin(), keys.end());
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        throw std::invalid_argument("a key appears twice in the dictionary");
    }
}

DictionaryValue::DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                                 std::span<const Pair> pairs)
    : KeyValue(std::move(key), storage, std::move(journal))
{
    std::vector<std::string_view> keys;
    keys.reserve(pairs.size());
    for (const Pair& pair : pairs) {
        keys.push_back(pair.first);
    }
    CheckUnique(keys);
    if (IsAttached()) {
        std::vector<Value> items;
        items.reserve(pairs.size() * 2);
        for (const Pair& pair : pairs) {
            items.emplace_back(pair.first);
            items.push_back(pair.second);
        }
        Record(Command::Dictionary::BulkSet, items);
    }
    m_collection.reserve(pairs.size());
    for (const Pair& pair : pairs) {
        m_collection.emplace(pair.first, pair.second);
    }
}

DictionaryValue::DictionaryValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal,
                                 std::span<const Value> items)
    : KeyValue(std::move(key), storage, std::move(journal))
{
    std::vector<std::string> texts;
    texts.reserve(items.size() / 2);
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        texts.push_back(static_cast<std::string>(items[i]));
    }
    CheckUnique(std::vector<std::string_view>(texts.begin(), texts.end()));
    Record(Command::Dictionary::BulkSet, items);
    m_collection.reserve(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        m_collection.emplace(std::move(texts[i]), items[i * 2 + 1]);
    }
}

const Value* DictionaryValue::Get(std::string_view key) const
{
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
    const Value argument(key);
    m_collection.erase(found);
    Record(Command::Dictionary::Remove, std::span<const Value>(&argument, 1));
    return true;
}

bool DictionaryValue::Remove(const Pair& pair)
{
    return Contains(pair) && Remove(pair.first);
}

void DictionaryValue::Clear()
{
    Record(Command::Dictionary::Clear, {});
    m_collection.clear();
}

} // namespace Quendle::Core::Storage
