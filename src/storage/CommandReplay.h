#pragma once
// Applies replayed commands to a store, holding back each record that sets a whole dictionary
// until something else touches its key or the replay ends.
//
// A save file sets its progress dictionaries whole at every flush, so most such records are
// followed by another one for the same key before anything reads them. A held record is
// checked as applying it would check it (a key that appears twice ends the replay at that
// record, as before), but a record replaced by a later one is never built. The store ends in
// the state that applying every record in turn gives: held records touch only their own key,
// the store keeps its keys in ordinal order, and a held record is applied before any other
// command for its key, before a command that may touch any key, and when the replay ends,
// also after a failure. Main thread.

#include "storage/Command.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quendle::Core::Storage {

class KeyValueStorage;

class CommandReplay {
public:
    explicit CommandReplay(KeyValueStorage& target) : m_target(target) {}
    CommandReplay(const CommandReplay&) = delete;
    CommandReplay& operator=(const CommandReplay&) = delete;

    // Applies `command` through `handler`, or holds it back. A held command's arguments are
    // taken (the command gets an emptied vector with capacity back); errors of the handler
    // propagate as they would from the handler itself.
    void Apply(Command::Handler handler, Command& command);
    // Applies everything held back, in no particular order (the keys are distinct).
    void Finish();

private:
    struct Held {
        std::string key;
        std::vector<Value> items;
    };
    // At most this many keys are held; a further one releases the oldest first.
    static constexpr std::size_t c_maxHeld = 16;

    // True when every key of `items` is text and none appears twice.
    bool KeysAreDistinctText(const std::vector<Value>& items);
    void Release(std::size_t index);
    void ReleaseKey(const std::string& key);

    KeyValueStorage& m_target;
    std::vector<Held> m_held;
    // Open-addressing slots for the repeated-key check: item index + 1, 0 when free.
    std::vector<std::uint32_t> m_slots;
};

} // namespace Quendle::Core::Storage
