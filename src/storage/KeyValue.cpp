#include "storage/KeyValue.h"

#include "storage/Journal.h"
#include "storage/KeyValueStorage.h"

namespace Quendle::Core::Storage {

void KeyValue::Remove()
{
    if (m_storage == nullptr) {
        return;
    }
    // The store detaches this entry as it removes it, and may drop its last owner; nothing of
    // this object is touched afterwards.
    m_storage->Remove(*this);
}

bool KeyValue::IsRecording() const
{
    return IsAttached() && m_journal->IsRecording();
}

void KeyValue::Record(std::string_view command, std::span<const Value> arguments) const
{
    if (IsAttached()) {
        m_journal->AddCommand(command, m_key, arguments);
    }
}

} // namespace Quendle::Core::Storage
