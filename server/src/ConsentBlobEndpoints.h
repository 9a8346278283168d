#pragma once
// Consent, storage slots and the stand-in cloud identity.
//
// /consent/v1/check answers this server's one consent entity (opt-in, GDPR) with the
// player's status ("needed" until they answered, then "completed") and recorded "action";
// /consent/v1/update records "rejected", "opt_in" or "opt_out".
// /aws/login issues the player's stand-in cloud identity: a fixed identity id per player,
// a fresh random token (only its digest is kept; nothing reaches a real cloud) and a role
// name. /blob/get_new makes a new slot of a "type" (1 to 64 plain characters) for the
// identity the player was issued ("aws_identity" must be theirs), at most 100 per type;
// /blob/get lists the player's slots (of one type, or all); /blob/delete removes the
// player's slots of a type: the given "ids", or all but "excluded_ids".

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct ConsentBlobEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
