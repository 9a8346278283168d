/*
 * Saves work during replay by parking whole-dictionary records in m_held, so that a run of them
 * for one key is built once. Apply either parks a command or first releases the held records it
 * could affect and then runs its handler. Release turns a parked record into pairs for the store.
 * Finish must follow the last Apply, or parked records never reach the store.
 */
#include "storage/CommandReplay.h"

#include "storage/KeyValueStorage.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>
#include <utility>

namespace Quendle::Core::Storage {

bool CommandReplay::KeysAreDistinctText(const std::vector<Value>& items)
{
    const std::size_t pairs = items.size() / 2;
    // A power of two lets the mask wrap the probe, and at least two slots per pair guarantee a
    // free one that ends it: 20 pairs ask for 40 slots and get 64.
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(pairs * 2, 16));
    if (m_slots.size() < size) {
        m_slots.resize(size);
    }
    std::fill_n(m_slots.begin(), size, 0u);
    const std::size_t mask = size - 1;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        const std::string* key = std::get_if<std::string>(&items[i].Data());
        if (key == nullptr) {
            return false;
        }
        std::size_t slot = std::hash<std::string_view>()(*key) & mask;
        while (m_slots[slot] != 0) {
            if (std::get<std::string>(items[m_slots[slot] - 1].Data()) == *key) {
                return false;
            }
            slot = (slot + 1) & mask;
        }
        // Storing i + 1 keeps the first key, at index 0, distinct from a free slot.
        m_slots[slot] = static_cast<std::uint32_t>(i + 1);
    }
    return true;
}

void CommandReplay::Apply(Command::Handler handler, Command& command)
{
    // A record with a repeated or non-text key is not held but falls through to its handler, after
    // any held record for its key.
    if (Command::SetsWholeDictionary(handler) && command.Arguments.size() / 2 < UINT32_MAX &&
        KeysAreDistinctText(command.Arguments)) {
        const auto found = std::find_if(m_held.begin(), m_held.end(),
                                        [&](const Held& held) { return held.key == command.Key; });
        if (found != m_held.end()) {
            // The earlier record for this key is replaced before anything could read it.
            found->items.swap(command.Arguments);
        } else {
            if (m_held.size() >= c_maxHeld) {
                // New keys join at the back and Release keeps the order, so index 0 has been held
                // longest.
                Release(0);
            }
            m_held.push_back(Held{command.Key, {}});
            m_held.back().items.swap(command.Arguments);
        }
        command.Arguments.clear();
        return;
    }
    if (Command::TouchesOnlyItsKey(handler)) {
        ReleaseKey(command.Key);
    } else {
        Finish();
    }
    handler(m_target, command);
}

void CommandReplay::Release(std::size_t index)
{
    // The record leaves m_held before the store is called, so an exception there cannot leave it
    // to be applied again.
    Held held = std::move(m_held[index]);
    m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(index));
    std::vector<DictionaryValue::Pair> pairs;
    pairs.reserve(held.items.size() / 2);
    for (std::size_t i = 0; i + 1 < held.items.size(); i += 2) {
        // TextPayload can be dereferenced because only records whose keys are all text are held.
        pairs.emplace_back(std::move(*held.items[i].TextPayload()), std::move(held.items[i + 1]));
    }
    m_target.PutDictionary(held.key, std::move(pairs));
}

void CommandReplay::ReleaseKey(const std::string& key)
{
    for (std::size_t i = 0; i < m_held.size(); ++i) {
        if (m_held[i].key == key) {
            Release(i);
            return;
        }
    }
}

void CommandReplay::Finish()
{
    // Releasing from the back means no remaining record has to shift.
    while (!m_held.empty()) {
        Release(m_held.size() - 1);
    }
}

} // namespace Quendle::Core::Storage
