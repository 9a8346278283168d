#pragma once
// Leaderboards: /leaderboards/post keeps each player's best score per board and answers the
// submission with its rank; /leaderboards/get answers rows of the types "user_and_friends"
// (the caller and friends, ranked among themselves), "all_top" (the best rows), "all" (rows
// around the caller) and "ranks" (rows at given ranks), at most 100. Boards are the ones
// the settings name; others are refused with 100002.

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct LeaderboardEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
