/*
 * Journals each new value before storing it.
 */
#include "storage/SingleValue.h"

#include "storage/Command.h"

namespace Quendle::Core::Storage {

void SingleValue::Set(Value value)
{
    // Recording comes first because the move below empties `value`.
    Record(Command::Single::Set, std::span<const Value>(&value, 1));
    m_value = std::move(value);
}

} // namespace Quendle::Core::Storage
