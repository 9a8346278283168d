#pragma once
// The backend's leaderboard calls as the leaderboard manager uses them: post a score to a
// named board and read the view of a board that holds the player and the player's friends.
// A service is found on the backend's service registry; each call answers through its
// completion callback exactly once, on the main thread (possibly before the call returns).
// A failed read carries its error and no rows.

#include "backend/services/OnlineService.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane::V1 {

struct LeaderboardScore {
    std::int64_t UserID = 0;
    std::int64_t Score = 0;
    std::int64_t Rank = 0;
    std::string Alias;
    friend bool operator==(const LeaderboardScore&, const LeaderboardScore&) = default;
};

struct LeaderboardReadResult {
    // Empty on success.
    std::string Error;
    std::vector<LeaderboardScore> Scores;
};

class LeaderboardService : public OnlineService {
public:
    using PostCallback = std::function<void(bool succeeded)>;
    using ReadCallback = std::function<void(LeaderboardReadResult result)>;

    virtual void PostScore(std::int64_t score, std::string_view leaderboard, PostCallback completion) = 0;
    // Rows of the player and the player's friends, at most `count`.
    virtual void RequestUserAndFriends(std::string_view leaderboard, std::int32_t count, ReadCallback completion) = 0;
};

} // namespace Quendle::Corvane::V1
