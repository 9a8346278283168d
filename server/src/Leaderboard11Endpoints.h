#pragma once
// The newer leaderboards, with flat arguments: /leaderboard/v1/score/submit and
// /leaderboard/v1/score/get (a board named by "lb_name", one of the configured boards and
// the same board the older paths use, or by "event_id", the board of that event), and
// /leaderboard/v1/static/score/submit and /leaderboard/v1/static/score/get (a configured
// board, split by the optional "partition" / "ranks_partition"). Scores are 32-bit; a
// read answers at most 100 rows, of the types "all" (around the caller), "all_top" and
// "ranks" (the best rows), "user" (the caller's own row) and "user_and_friends". Boards
// never reset here, so "meta" carries only "num_partition".

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct Leaderboard11Endpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
