#include "online/profile/ProfileManager.h"

#include "game/dictionary/DictionaryManager.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/OverallStatsTracker.h"
#include "game/stats/WatchStatsTracker.h"
#include "storage/KeyValueStorage.h"

namespace {

template <typename T>
void SaveKeeper()
{
    if (const T* keeper = T::Instance()) {
        keeper->Save();
    }
}

} // namespace

void ProfileManager::SaveProfile()
{
    SaveKeeper<DictionaryManager>();
    SaveKeeper<OverallStatsTracker>();
    SaveKeeper<GameStatsRecorder>();
    SaveKeeper<WatchStatsTracker>();
    Quendle::Core::Storage::KeyValueStorage::Flush();
}
