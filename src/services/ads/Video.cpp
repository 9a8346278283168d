/*
 * Stores a video's state and settles its reward.
 */
#include "services/ads/Video.h"

namespace Quendle::Advertising {

void Video::SetState(AdState state)
{
    m_state = state;
    if (static_cast<int>(State()) <= static_cast<int>(AdState::Showing))
        m_reward = RewardState::Undetermined;
}

void Video::Skipped(bool didSkip)
{
    m_reward = didSkip ? RewardState::Skipped : RewardState::Reward;
    // The reward is stored first, so handlers already see it through AwardUser.
    if (Rewarded.Count() > 0)
        Rewarded.Raise(this);
}

} // namespace Quendle::Advertising
