#pragma once
// Polls: /poll/v1.2/all, /poll/v1.2/user/vote, /poll/v1.2/results and /poll/v1.2/user/status.
//
// The polls are authored in the remote configuration: every key "poll.N" of the resource
// "LivePolls" holds a poll as JSON text, {"event": {"id": N, "name", "start_time",
// "end_time" (seconds since the epoch), "data", "meta"}, "poll": {"id", "name", "data":
// [{"language", "name", "responses": [text]}]}}; a definition that does not read is left
// out. "all" answers the polls whose event has not ended, with the caller's
// "completion_date" (null until they voted). A vote ("response": {question name: response
// index}) is taken once per player while the event runs and must answer every question
// with a valid index; it answers the counts ({"results": [question with "results"]}).
// "user/status" answers the responses of the caller or of a friend ("responses", 1 at the
// chosen index). Times are written as "YYYY-MM-DDTHH:MM:SSZ".

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct PollEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
