#pragma once
// Inboxes of players, in the three wire versions the game's client knows:
// 1.0 /inbox/get, /inbox/set_message_read, /inbox/user_send_user_message (expiry in days);
// 1.1 /inbox/v1.1/get, /inbox/v1.1/set_read/user, /inbox/v1.1/set_read/alliance,
//     /inbox/v1.1/send_message/user (expiry in minutes); 1.2 /inbox/v1.2/get.
//
// A player sends only to friends (110003 otherwise; 110001 for no such player). The
// sender's "content" is stored as compact JSON and handed back as the message's "data",
// untouched: clients show it as text. A requested push notification is kept with the
// message (this server has no push service). There are no alliances and no app messages.

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct InboxEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
