#pragma once
// The bridge through which games played on a companion watch would reach the game. This
// platform has no watch companion: it reports no games, hands over no text and clears
// nothing.
//
// A single-instance scene component (found or created on first use, kept across scene
// loads). Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"

#include <string>

class WatchInterop : public Quendle::Core::Singleton<WatchInterop> {
    ENGINE_COMPONENT(WatchInterop, "WatchInterop")

public:
    int GetNumWatchGames() const { return 0; }
    std::string GetWatchGameString(int index) const;
    void ClearWatchGames() {}
};
