#pragma once
// The connection paths: /handshake (answers this server's own address), /time (the server
// clock in whole seconds), /app_config/get (the remote configuration) and /device/set (the
// caller's device registration).

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct CoreEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
