#pragma once
// Limited-time events: /event/v1/hashes/valid, ids/get, current, upcoming, between,
// submit_score and get_ranked_reward.
//
// The events are authored in the remote configuration: every key "event.N" of the resource
// "LiveEvents" holds one event as JSON text, {"id": N (1 to 2^31-1), "type": number,
// "start_time", "end_time" (seconds since the epoch, end not before start), "data": object,
// "leaderboards"?: [{"id", "name"}], "rewards"?: [reward]}; a definition that does not read
// is left out. An event's "hash"
// is the SHA-256 of its definition text, so editing a definition changes it. Lists are in
// the order of the ids.
//
// Whether an event runs is judged at the server's clock: "current" answers the events with
// start <= now < end, "upcoming" those with start > now, "between" those that have ended,
// narrowed to the ones ending at or after "start_time" and starting at or before
// "end_time" when given. These three need no session and take unsigned bodies. "hashes/valid"
// answers "changed_hashes": the asked ids whose hash differs (or that no longer exist);
// "ids/get" the asked events that exist, each once, in the order asked. A score is taken
// while the event runs and only a better one replaces the player's best (table
// event_scores); its answer is one submission {"name", "rank", "highscore", "score",
// "partition"} named after the event's first leaderboard. The ranked reward answers the
// player's best score, rank and "meta", with "reward" the first of the event's rewards whose
// "lb_min_rank".."lb_max_rank" (each open when absent) holds that rank, when one does.

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct EventEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
