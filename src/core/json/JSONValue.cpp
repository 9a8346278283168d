/*
 * Keeps an object's entries in one insertion-ordered vector and, past sixteen entries, finds keys
 * through a hash table of positions in that vector. Set and both Find overloads search with
 * IndexOf; a key that Set does not find goes to AppendEntry, which stores the entry first and then
 * indexes it. The factories at the end build value kinds that no JSONValue constructor selects.
 */
#include "core/json/JSONValue.h"

#include <functional>

namespace Quendle::Core {

void JSONObject::Set(std::string key, JSONValue value)
{
    const int64_t index = IndexOf(key);
    if (index >= 0) {
        m_entries[static_cast<size_t>(index)].second = std::move(value);
        return;
    }
    AppendEntry(std::move(key), std::move(value));
}

void JSONObject::AppendEntry(std::string&& key, JSONValue&& value)
{
    if (m_entries.capacity() == 0) {
        // Most objects hold a handful of entries; start with room for them.
        m_entries.reserve(c_initialCapacity);
    }
    m_entries.emplace_back(std::move(key), std::move(value));
    if (m_entries.size() <= c_linearLookupLimit) {
        return;
    }
    // Keep the table at most half full.
    if (m_slots.size() < 2 * m_entries.size()) {
        // First reached at 17 entries, when the table is still empty; Rehash indexes them all, the
        // new one included, in 128 slots. The next rebuild comes at 65 entries (2 * 65 > 128) and
        // gives 512 slots.
        Rehash();
    } else {
        InsertSlot(static_cast<uint32_t>(m_entries.size() - 1));
    }
}

void JSONObject::Reserve(size_t count)
{
    m_entries.reserve(count);
}

const JSONValue* JSONObject::Find(std::string_view key) const
{
    const int64_t index = IndexOf(key);
    return index < 0 ? nullptr : &m_entries[static_cast<size_t>(index)].second;
}

JSONValue* JSONObject::Find(std::string_view key)
{
    const int64_t index = IndexOf(key);
    return index < 0 ? nullptr : &m_entries[static_cast<size_t>(index)].second;
}

bool JSONObject::operator==(const JSONObject& other) const
{
    // The slot table is derived from the entries, so it takes no part in equality.
    return m_entries == other.m_entries;
}

int64_t JSONObject::IndexOf(std::string_view key) const
{
    if (m_slots.empty()) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == key) {
                return static_cast<int64_t>(i);
            }
        }
        return -1;
    }
    const size_t mask = m_slots.size() - 1;
    // Linear probing, wrapping from the last slot to the first. It ends because at least half the
    // slots are free, and reaching a free one proves the key absent.
    for (size_t slot = std::hash<std::string_view> {}(key) & mask;; slot = (slot + 1) & mask) {
        const uint32_t entry = m_slots[slot];
        if (entry == 0) {
            return -1;
        }
        if (m_entries[entry - 1].first == key) {
            return entry - 1;
        }
    }
}

void JSONObject::Rehash()
{
    // The size stays a power of two because IndexOf and InsertSlot use size - 1 as a bit mask.
    size_t size = 16;
    while (size < 4 * m_entries.size()) {
        size *= 2;
    }
    m_slots.assign(size, 0);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        InsertSlot(static_cast<uint32_t>(i));
    }
}

// Compares no keys, so the entry must not be in the table yet.
void JSONObject::InsertSlot(uint32_t entryIndex)
{
    const size_t mask = m_slots.size() - 1;
    size_t slot = std::hash<std::string_view> {}(m_entries[entryIndex].first) & mask;
    while (m_slots[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = entryIndex + 1;
}

JSONValue JSONValue::Decimal(double value)
{
    JSONValue result;
    // Chosen by index because Storage holds double twice, so the type alone would be ambiguous.
    result.m_storage.emplace<JSONKindIndex(JSONKind::Decimal)>(value);
    return result;
}

JSONValue JSONValue::Character(char32_t codePoint)
{
    JSONValue result;
    result.m_storage.emplace<JSONKindIndex(JSONKind::Character)>(codePoint);
    return result;
}

JSONValue JSONValue::TextForm(std::string text)
{
    JSONValue result;
    result.m_storage.emplace<JSONKindIndex(JSONKind::TextForm)>(std::move(text));
    return result;
}

} // namespace Quendle::Core
