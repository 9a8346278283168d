#pragma once
// Accounts: /user/login/create, /user/login/login, /user/login/upgrade, /user/login/attach,
// /user/alias and /user/login/friendslist.
//
// A guid account gets a fresh random token at creation, answered once. A "facebook" login is
// checked with the stand-in social network (SocialEndpoints): a token it does not accept is
// refused with InvalidFacebookToken, and the login is known by the social account, whatever
// its token; such logins also bring the account's social friends in as friends. Other
// providers are identified by the token the caller gives (this server cannot ask them).
// Only digests of tokens are stored. A user tree carries a login token only for
// the caller's own login that was just created or used; friends' trees never carry one.

#include "server/src/BackendStore.h"
#include "server/src/Endpoint.h"
#include "server/src/JsonFields.h"

#include <optional>
#include <string_view>

namespace Zindle::Server {

struct UserEndpoints {
    static void Register(EndpointTable& table);

    struct OwnToken {
        std::string_view type;
        std::string_view token;
    };
    // {"id", "name", "alias", "hasapp", "services": [{"type", "id", "token"?, "primary"?}]}.
    static void WriteUser(JsonWriter& writer, const UserRecord& user, std::optional<OwnToken> ownToken);
};

} // namespace Zindle::Server
