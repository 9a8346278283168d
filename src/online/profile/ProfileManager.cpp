#include "online/profile/ProfileManager.h"

#include "game/dictionary/DictionaryManager.h"
#include "storage/KeyValueStorage.h"

void ProfileManager::SaveProfile()
{
    if (DictionaryManager* dictionary = DictionaryManager::Instance()) {
        dictionary->Save();
    }
    Quendle::Core::Storage::KeyValueStorage::Flush();
}
