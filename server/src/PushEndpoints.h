#pragma once
// Push delivery for the game on the desktop, where no platform push service exists: a
// running game registers its device's push token and polls for the pushes sent to its
// player.
//
// /push/register {"token"}: binds the token (16 to 128 characters of letters, digits, '-',
// '_' and '.') to the caller; a token registered by another player moves to the caller.
// Only the token's digest is stored. Pushes of messages stored before the registration
// are not delivered.
// /push/pending {"token"}: the caller's pushes not yet handed to this token, oldest first and
// at most 10 per answer (the rest come with the next query), as
// {"pushes":[{"msg_id","title","message"}]}, each handed out once per token; a token
// that is not the caller's answers error 1000. Pushes carry no deep link. Expired messages
// are not delivered.

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct PushEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
