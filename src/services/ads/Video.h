#pragma once
// A rewarded video as the advertising layer sees it; each ad network derives its own.
//
// State is virtual so a network can report a state derived from its own bookkeeping. The
// base setter stores the value and, when the state then read back through the (virtual)
// getter is Showing or earlier, forgets any reward decision. Skipped(didSkip) settles the
// reward (Skipped or Reward) and raises Rewarded when subscribed. Construction sets State
// Invalid through the base setter (a derived override is not yet in place then). Destroy
// sets State Invalid. Main thread only.

#include "engine/core/Event.h"

#include <string>

namespace Quendle::Advertising {

class Video {
public:
    enum class AdState { Invalid = 0, Loading = 1, Ready = 2, Showing = 3, Shown = 4, Finished = 5 };
    enum class RewardState { Undetermined = 0, Skipped = 1, Reward = 2 };

    Video() { Video::SetState(AdState::Invalid); }
    virtual ~Video() = default;
    Video(const Video&) = delete;
    Video& operator=(const Video&) = delete;

    virtual AdState State() const { return m_state; }
    virtual void SetState(AdState state);
    virtual bool Show() { return false; }
    virtual void Skipped(bool didSkip);
    virtual void Destroy() { SetState(AdState::Invalid); }

    RewardState RewardUserState() const { return m_reward; }
    bool AwardUser() const { return m_reward == RewardState::Reward; }

    std::string PlacementId;
    std::string Provider;
    std::string Error;
    bool TestAd = false;

    Engine::Event<Video*> Rewarded;

private:
    AdState m_state = AdState::Invalid;
    RewardState m_reward = RewardState::Undetermined;
};

} // namespace Quendle::Advertising
