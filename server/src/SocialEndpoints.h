#pragma once
// The stand-in social network: accounts with a name and a picture, friendships, access
// tokens, and the graph calls the game's social client makes, on plain HTTP beside the
// signed backend. Everything lives in DATA/social.sqlite and DATA/social/ (pictures/ID.png,
// photos/N.png), so the "social" admin subcommand can change it beside a running server.
//
//   POST /social/v1/oauth/sign-in  {"account":NAME,"permissions":[...],"create":bool}
//        -> {"access_token","expires_at","user_id","granted":[...]}. The game's sign-in
//        dialog calls this once the player agreed; "create" makes the account when no
//        account has that name. Every asked permission is granted.
//   GET  /social/v1/me?fields=id,name,picture,permissions  (id is always answered)
//   GET  /social/v1/me/friends?fields=id,name,picture  -> {"data":[...],"summary":{...}}
//   GET  /social/v1/me/permissions  -> {"data":[{"permission","status"}]}
//   POST /social/v1/me/apprequests  JSON {"message","to","filters","exclude_ids",
//        "max_recipients","data","title","action_type","object_id"} -> {"request","to"}.
//        Without "to" the request goes to every friend not excluded, at most
//        "max_recipients" of them; named recipients must be friends.
//   POST /social/v1/me/feed  JSON {"to","link","name","caption","description","picture",
//        "source"} -> {"id"}
//   POST /social/v1/me/photos  multipart: file "image" (a PNG), text "message" -> {"id","post_id"}
//   GET  /social/v1/picture/ID.png  an account's picture (no token needed)
// The "me" calls need "Authorization: Bearer TOKEN"; a missing, unknown or expired token
// is answered 401 with {"error":{"message","type":"OAuthException","code":190}}, other
// refusals 400 with code 100. A picture is {"data":{"url":BASE/social/v1/picture/ID.png}}.
//
// Tokens are random, kept only as SHA-256 digests, and expire (c_tokenLifetimeSeconds, or
// at once through the admin "expire"). Answers never carry anyone's token but the one
// just issued to its own account. Names and texts are stored as they came (bound
// parameters only) and answered as JSON text. Account ids are decimal digits.
//
// The backend's "facebook" login asks CheckToken: the login's identity is the account the
// token belongs to, so any live token of an account leads to the same backend user, and
// backend users whose social accounts are friends become backend friends (LinkFriends, at
// each such login and when the admin befriends two signed-in accounts).
// Thread-safe (one lock); Configure before serving.

#include "server/src/BackendStore.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace Zindle::Server {

struct SocialAccount {
    std::string id;
    std::string name;
    std::int64_t createdAt = 0;
};

struct SocialPost {
    std::int64_t id = 0;
    std::string accountId;
    std::string kind; // "apprequest", "feed" or "photo"
    std::string recipients; // JSON array of account ids
    std::string message;
    std::string details; // JSON object of the other fields
    std::string file; // photos: the file name under DATA/social/photos
    std::int64_t createdAt = 0;
};

class SocialNetwork {
public:
    static constexpr std::int64_t c_tokenLifetimeSeconds = 60LL * 24 * 3600;
    static constexpr std::size_t c_nameLimit = 64;

    SocialNetwork() = default;
    SocialNetwork(const SocialNetwork&) = delete;
    SocialNetwork& operator=(const SocialNetwork&) = delete;

    // Opens (creating) DATA/social.sqlite and the picture folders; the reason on failure.
    std::optional<std::string> Open(const std::string& dataDir);

    // A new account with a generated picture; none (with the reason) for a name that is
    // empty, too long, holds control characters or is taken.
    std::optional<SocialAccount> CreateAccount(std::string_view name, std::int64_t now, std::string& error);
    // By id, else by name.
    std::optional<SocialAccount> FindAccount(std::string_view idOrName);
    std::vector<SocialAccount> Accounts();
    bool Befriend(std::string_view a, std::string_view b);
    std::vector<SocialAccount> Friends(std::string_view id);
    bool AreFriends(std::string_view a, std::string_view b);

    struct Issued {
        std::string token;
        std::int64_t expiresAt = 0;
    };
    std::optional<Issued> IssueToken(std::string_view accountId, const std::vector<std::string>& permissions,
                                     std::int64_t now);
    // The account of a live token.
    std::optional<std::string> AccountOfToken(std::string_view token, std::int64_t now);
    // Whether the token is known at all (live or expired).
    bool KnowsToken(std::string_view token);
    // Makes every live token of the account expire; how many did.
    int ExpireTokens(std::string_view accountId, std::int64_t now);

    struct Permission {
        std::string name;
        std::string status;
    };
    std::vector<Permission> Permissions(std::string_view accountId);

    std::int64_t AddPost(const SocialPost& post);
    bool SetPostFile(std::int64_t id, std::string_view file);
    // Every post, or those of one account, oldest first.
    std::vector<SocialPost> Posts(std::optional<std::string_view> accountId);

    const std::string& Folder() const { return m_folder; }
    std::string PicturePath(std::string_view id) const { return m_folder + "/pictures/" + std::string(id) + ".png"; }

    static bool IsAccountId(std::string_view text);
    static bool IsPermissionName(std::string_view text);

private:
    Database m_db;
    std::string m_folder;
};

struct SocialEndpoints {
    // Opens the network of the data folder for the routes and the backend's login.
    static std::optional<std::string> Configure(const std::string& dataDir);
    // `baseUrl` answers the server's own address (picture URLs are made from it).
    static void Install(httplib::Server& server, std::function<std::string()> baseUrl);

    // The account id of a live token; none when unknown, expired, or nothing is configured.
    static std::optional<std::string> CheckToken(std::string_view token, std::int64_t now);
    // What the backend stores for a social login in place of a token digest: one per account.
    static std::string LoginDigest(std::string_view accountId);
    // Befriends on the backend `userId` and every backend user whose social login is a
    // friend of `accountId` on the network.
    static void LinkFriends(BackendStore& store, std::int64_t userId, std::string_view accountId);
    static void LinkFriends(BackendStore& store, SocialNetwork& network, std::int64_t userId, std::string_view accountId);

    // "zindle-server social ...": accounts, friends, tokens and posts. The exit code.
    static int Admin(int argc, char** argv, std::ostream& out, std::ostream& err);

    // A PNG picture of the initials of `name` on a colour chosen from it, side x side.
    static std::string PictureFor(std::string_view name, int side);
};

} // namespace Zindle::Server
