#pragma once
// Per-player state: the private document (/user/state/load, /user/state/update,
// /user/state/resolve) and the public text (/public/user/state/update,
// /public/user/state/get).
//
// The private document is a JSON object of at most 64 KiB kept with a version the server
// makes afresh at every accepted write. A load answers {"state": {"version", "data"}}, or
// {} when nothing is stored. An update or resolve ("state": {"version", "data"}) is
// accepted when its version is the stored one (any version while nothing is stored) and
// answers {"state": {"version": new}}; otherwise it is refused without an error object:
// {"conflict": {"version", "data"}} carries what the server holds. The public text is at
// most 1 KiB; a read answers {"states": [{"id", "state"}]} for the known ids among at most
// 100 asked.

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct UserStateEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
