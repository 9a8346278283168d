#pragma once
// The versioned accounts: /user/v1/create, /user/v1/login, /user/v1/upgrade,
// /user/v1/attach, /user/v1/device/find and /user/v1/friends, on the same accounts as the
// /user/login paths.
//
// Logins arrive as "type" and "payload": {"token"} for guid and the social network, or the
// games-service fields ("public_key_url", "bundle_id", "player_id", "timestamp", "salt",
// "signature"). This server cannot ask the games service, so it knows such a login by its
// player id and signature (a stand-in, never a real check). Account trees always carry
// "hasapp" and, for every method, "token" and "primary": the token is the caller's own
// just-used login token and empty for every other method, so no answer hands out a token
// that was not the caller's already.

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct AccountEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
