#include "online/profile/ProfileManager.h"

#include "game/achievements/AchievementsManager.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/stats/GameStatsRecorder.h"
#include "game/stats/OverallStatsTracker.h"
#include "game/stats/WatchStatsTracker.h"
#include "storage/KeyValueStorage.h"

namespace {

// A keeper that was never created holds nothing beyond what is already stored, so it is
// not created just to write that back.
template <typename T>
void SaveKeeper()
{
    if (T::Exists()) {
        T::Instance()->Save();
    }
}

} // namespace

void ProfileManager::SaveProfile()
{
    SaveKeeper<DictionaryManager>();
    SaveKeeper<OverallStatsTracker>();
    SaveKeeper<GameStatsRecorder>();
    SaveKeeper<WatchStatsTracker>();
    SaveKeeper<AchievementsManager>();
    Quendle::Core::Storage::KeyValueStorage::Flush();
}
