/*
 * Answers every index with an empty text, without checking its range.
 */
#include "game/stats/WatchInterop.h"

std::string WatchInterop::GetWatchGameString(int) const
{
    return std::string();
}
