#pragma once
// One entry of the save store: a key and where its changes are recorded.
//
// Every change made through an attached entry is first recorded as one command in the store's
// journal and then applied in memory, so that replaying the journal rebuilds the same entry.
// An entry is attached while it belongs to a store; the store detaches it when its key is
// removed or given a new entry, after which it changes in memory only. The store owns its
// entries and callers may share them; an entry shares the journal and is detached by the
// store before the store goes, so holding one longer is safe. Main thread.

#include "storage/Value.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Quendle::Core::Storage {

class Journal;
class KeyValueStorage;

class KeyValue {
public:
    KeyValue(std::string key, KeyValueStorage* storage, std::shared_ptr<Journal> journal)
        : m_key(std::move(key)), m_storage(storage), m_journal(std::move(journal))
    {
    }
    virtual ~KeyValue() = default;
    KeyValue(const KeyValue&) = delete;
    KeyValue& operator=(const KeyValue&) = delete;

    const std::string& Key() const { return m_key; }
    bool IsAttached() const { return m_storage != nullptr && m_journal != nullptr; }

    // Asks the owning store to remove this entry's key (which records "REM"), then detaches.
    // Does nothing on a detached entry.
    void Remove();

protected:
    // Whether a change made now would be written (attached, and its journal has a writer open).
    bool IsRecording() const;
    // Records one command under this entry's key when attached.
    void Record(std::string_view command, std::span<const Value> arguments) const;

private:
    friend class KeyValueStorage;
    void Detach() { m_storage = nullptr; }

    std::string m_key;
    KeyValueStorage* m_storage;
    std::shared_ptr<Journal> m_journal;
};

} // namespace Quendle::Core::Storage
