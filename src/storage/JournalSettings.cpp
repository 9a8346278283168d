/*
 * Keeps one process-wide seal key that starts as the built-in default and can be replaced or
 * reset. SealKey returns a reference to that shared array, so a later change shows through it
 * unless the caller made a copy.
 */
#include "storage/JournalSettings.h"

#include <algorithm>

namespace Quendle::Core::Storage {
namespace {

JournalSettings::SealKeyBytes& CurrentKey()
{
    static JournalSettings::SealKeyBytes s_key = JournalSettings::DefaultSealKey();
    return s_key;
}

} // namespace

const JournalSettings::SealKeyBytes& JournalSettings::DefaultSealKey()
{
    return c_defaultSealKey;
}

const JournalSettings::SealKeyBytes& JournalSettings::SealKey()
{
    return CurrentKey();
}

bool JournalSettings::SetSealKey(std::span<const std::uint8_t> key)
{
    if (key.size() != c_sealKeyLength) {
        return false;
    }
    std::copy(key.begin(), key.end(), CurrentKey().begin());
    return true;
}

void JournalSettings::ResetSealKey()
{
    CurrentKey() = DefaultSealKey();
}

} // namespace Quendle::Core::Storage
