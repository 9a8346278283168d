#pragma once
// The stand-in for the two analytics services the game reports to (the engine maker's and
// the cloud one): /analytics/events takes a batch of events and stores them, and
// /analytics/identity issues stand-in identity-pool credentials to the cloud client.
// Neither needs a session (the game sends analytics before and without a login); both
// answer only signed envelopes like every other path.
//
// /analytics/events: "events" is an array of at most c_maxBatch objects, each with
// "service" ("engine" or "cloud"), "name" (1..128 bytes), optional "time" (the client's
// milliseconds since the epoch), optional "user" (text id, at most 64 bytes) and optional
// "attributes" and "metrics" objects, stored as compact JSON of at most 16 KiB. A batch
// with any malformed event is refused whole (nothing stored), so the client can drop it
// instead of resending it forever. Members that look like credentials (tokens, session
// ids, advertising ids) are dropped before storing. Answers {"accepted": N}.
//
// /analytics/identity: "pool" (1..128 bytes) gives {"identity_id": "POOL:GUID",
// "access_key": 40 hex digits, "expires_at": seconds}; the key only stands in for
// credentials (nothing here accepts it) and is not stored.
//
// Report prints the stored events' counts by name ("NAME<TAB>COUNT", names in byte order),
// then a "total<TAB>N" line.

#include "server/src/Endpoint.h"

#include <ostream>

namespace Zindle::Server {

struct AnalyticsEndpoints {
    static constexpr std::size_t c_maxBatch = 500;

    static void Register(EndpointTable& table);
    static bool CreateTables(Database& database);
    static int Report(BackendStore& store, std::ostream& out);
};

} // namespace Zindle::Server
