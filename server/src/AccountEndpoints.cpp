/*
 * Answers the account requests: creating an account, logging in, adding a further login, and
 * listing the accounts of a device or of friends. ReadLogin turns the request's type and payload
 * into a LoginMaterial, whose digest is the key under which the store files and finds the login;
 * Create, Login and AddProvider all start there. Each account in an answer is written by
 * WriteAccount, which needs the login just used to decide which token to show. Upgrade, Attach and
 * Friends read context.userId without setting it, so it must be filled before they run.
 */
#include "server/src/AccountEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RandomText.h"
#include "server/src/SocialEndpoints.h"

#include <ctime>
#include <optional>
#include <string>

namespace Zindle::Server {

namespace {

constexpr std::string_view c_guid = "guid";
constexpr std::string_view c_facebook = "facebook";
constexpr std::string_view c_gameCentre = "apple_game_centre";
// Counted in bytes; a text of exactly 4096 bytes still passes.
constexpr std::size_t c_fieldLimit = 4096;
constexpr std::size_t c_listLimit = 100;

std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A login on its way from the request to the store. For the games service the token holds the
// signature, and for the social network the digest is set explicitly, so the token no longer
// decides where the login is found.
struct LoginMaterial {
    std::string type;
    std::string token;      // empty for a guid creation: the server makes one
    std::string providerId; // empty when the server makes one
    std::string digest;     // what the login is stored and found under; empty: the token's

    // Worked out at each call, so a token that is to be replaced must be replaced before the first
    // call, as Create does.
    std::string Digest() const { return digest.empty() ? BackendStore::Digest(token) : digest; }
};

// A missing, empty or over-long text gives nullopt alike, so callers can only report that the
// payload is incomplete, not which rule failed.
std::optional<std::string_view> Field(simdjson::dom::object payload, std::string_view key)
{
    const auto text = JsonFields::Text(payload, key);
    if (!text || text->empty() || text->size() > c_fieldLimit) {
        return std::nullopt;
    }
    return text;
}

// The login of "type" and "payload"; the reason on refusal.
std::optional<LoginMaterial> ReadLogin(const RequestContext& context, bool tokenRequired, std::string& reason)
{
    const auto type = JsonFields::Text(context.message, "type");
    const auto payload = JsonFields::Object(context.message, "payload");
    if (!type || !payload) {
        reason = "\"type\" and an object \"payload\" are required";
        return std::nullopt;
    }
    if (*type == c_guid || *type == c_facebook) {
        const auto token = JsonFields::Text(*payload, "token");
        // Checked before the token's presence, so an over-long token is refused even for a guid
        // creation, where the token is optional.
        if (token && token->size() > c_fieldLimit) {
            reason = "The token is too long";
            return std::nullopt;
        }
        // Only Create passes tokenRequired as false, and that frees guid logins alone: a social
        // login always needs its token, because the account id is obtained from it.
        if ((tokenRequired || *type == c_facebook) && (!token || token->empty())) {
            reason = "The payload needs a \"token\"";
            return std::nullopt;
        }
        LoginMaterial login{std::string(*type), std::string(token.value_or("")), {}, {}};
        if (*type == c_facebook) {
            // Asked of the social network, as the other login paths do: the token must be
            // live, and the account it belongs to is the login (any of its tokens finds it).
            const auto account = SocialEndpoints::CheckToken(login.token, context.now);
            if (!account) {
                reason = "The social network does not accept this token";
                return std::nullopt;
            }
            login.providerId = *account;
            login.digest = SocialEndpoints::LoginDigest(*account);
        }
        return login;
    }
    if (*type == c_gameCentre) {
        const auto player = Field(*payload, "player_id");
        const auto signature = Field(*payload, "signature");
        const auto timestamp = JsonFields::Integer(*payload, "timestamp");
        // All six fields must be there and the timestamp must be above zero, but only the player
        // id and the signature are carried into the login below.
        if (!Field(*payload, "public_key_url") || !Field(*payload, "bundle_id") || !player || !signature
            || !Field(*payload, "salt") || !timestamp || *timestamp <= 0) {
            reason = "The games-service payload is incomplete";
            return std::nullopt;
        }
        // The digest stays empty, so Digest() hashes the signature. A player_id of "42" becomes
        // the provider id "gc-42".
        return LoginMaterial{std::string(c_gameCentre), std::string(*signature), "gc-" + std::string(*player), {}};
    }
    reason = "Unknown login type";
    return std::nullopt;
}

// Pass the login just used as "own", or nullopt when listing other people's accounts; nullopt
// leaves the token of each service empty.
void WriteAccount(JsonWriter& writer, const UserRecord& user, const std::optional<LoginMaterial>& own)
{
    writer.StartObject();
    writer.Key("id");
    writer.Int64(user.id);
    writer.Key("name");
    JsonFields::WriteText(writer, user.alias);
    writer.Key("alias");
    JsonFields::WriteText(writer, user.alias);
    writer.Key("hasapp");
    writer.Bool(true);
    writer.Key("services");
    writer.StartArray();
    for (const auto& service : user.services) {
        writer.StartObject();
        writer.Key("id");
        JsonFields::WriteText(writer, service.providerId);
        writer.Key("type");
        JsonFields::WriteText(writer, service.type);
        writer.Key("token");
        // Matched by type alone, which works because AddProvider refuses a second login of a type
        // the account has. The key is written even when the token is empty, so the shape of a
        // service entry never varies.
        JsonFields::WriteText(writer, own && own->type == service.type ? std::string_view(own->token) : std::string_view());
        writer.Key("primary");
        writer.Bool(service.primary);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
}

// The store receives only the digest of the session id. The plain id exists solely in the returned
// string, so the caller has to put it in the answer. With a time of 1000 and a lifetime of 3600,
// the session runs until 4600.
std::string NewSession(RequestContext& context, std::int64_t userId)
{
    const std::string sessionId = RandomText::Token();
    context.store.CreateSession(BackendStore::Digest(sessionId), userId, context.now,
                                context.now + context.settings.sessionTtlSeconds);
    return sessionId;
}

// gmtime_r gives UTC, which is what the trailing Z states. Zero becomes 1970-01-01T00:00:00Z, 20
// characters, well within the buffer.
std::string IsoTime(std::int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

Reply LoginAnswer(RequestContext& context, std::int64_t userId, const LoginMaterial& own, std::string_view sessionId,
                  bool asBind)
{
    // Loaded afresh, because a login that AddProvider has just stored is not in the user record it
    // read earlier.
    const auto user = context.store.LoadUser(userId);
    if (!user) {
        return Reply::Error(BackendErrors::InternalError, "The account is gone");
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key(asBind ? "bind" : "login");
    writer.StartObject();
    writer.Key("user");
    WriteAccount(writer, *user, own);
    if (asBind) {
        writer.Key("service_type");
        JsonFields::WriteText(writer, own.type);
        writer.Key("service_id");
        std::string serviceId;
        // The id is taken from the stored services and not from "own"; if no service has the type,
        // it stays empty.
        for (const auto& service : user->services) {
            if (service.type == own.type) {
                serviceId = service.providerId;
            }
        }
        JsonFields::WriteText(writer, serviceId);
    }
    writer.Key("session_id");
    JsonFields::WriteText(writer, sessionId);
    if (!asBind) {
        writer.Key("first_seen");
        JsonFields::WriteText(writer, IsoTime(user->createdAt));
        writer.Key("last_seen");
        JsonFields::WriteText(writer, IsoTime(context.now));
    }
    writer.EndObject();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// Creates the account but no session, so the client has to log in afterwards with the token from
// this answer.
Reply Create(RequestContext& context)
{
    std::string reason;
    auto login = ReadLogin(context, false, reason);
    if (!login) {
        return Reply::Error(BackendErrors::CreateAccountFailed, reason);
    }
    // A guid token sent by the client is overwritten here. This must come before Digest(), or the
    // account would be filed under a token that the answer does not show.
    if (login->type == c_guid) {
        login->token = RandomText::Token();
        login->providerId = RandomText::Guid();
    }
    const std::string digest = login->Digest();
    if (context.store.FindUserByLogin(login->type, digest)) {
        return Reply::Error(BackendErrors::CreateAccountFailed, "An account with this login exists");
    }
    const auto id = context.store.CreateUser(login->type, login->providerId, digest, context.now);
    // The new account is read back so that the answer shows what was stored; a failed creation and
    // a failed read give the same error.
    const auto user = id ? context.store.LoadUser(*id) : std::nullopt;
    if (!user) {
        return Reply::Error(BackendErrors::CreateAccountFailed, "The account could not be created");
    }
    // Set only after both store calls worked, so a refused creation leaves the context's user as
    // it was.
    context.userId = *id;
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("user");
    WriteAccount(writer, *user, login);
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply Login(RequestContext& context)
{
    std::string reason;
    const auto login = ReadLogin(context, true, reason);
    const auto platform = JsonFields::Text(context.message, "platform");
    if (!login || !platform || platform->empty()) {
        // A refused login is reported ahead of a missing platform, which is only checked for
        // presence.
        return Reply::Error(BackendErrors::LoginFailed, login ? std::string("\"platform\" is required") : reason);
    }
    const auto id = context.store.FindUserByLogin(login->type, login->Digest());
    if (!id) {
        return Reply::Error(BackendErrors::LoginFailed, "No account has this login");
    }
    context.userId = *id;
    return LoginAnswer(context, *id, *login, NewSession(context, *id), false);
}

// Shared by upgrade and attach. The flag picks the error code, adds the test for an anonymous
// account, is handed to AddLogin, and decides the answer: "login" for an upgrade, "bind" for an
// attach.
Reply AddProvider(RequestContext& context, bool upgrade)
{
    const int failure = upgrade ? BackendErrors::UpgradeAccountFailed : BackendErrors::BindFailed;
    std::string reason;
    const auto login = ReadLogin(context, true, reason);
    if (!login || login->type == c_guid) {
        return Reply::Error(failure, login ? std::string("A guid login cannot be added") : reason);
    }
    const auto user = context.store.LoadUser(context.userId);
    if (!user) {
        return Reply::Error(BackendErrors::InvalidSession, "Invalid session");
    }
    if (upgrade) {
        // Anonymous means that the primary service is a guid. A guid primary with an attached
        // social login still counts; a social primary beside a guid does not.
        bool anonymous = false;
        for (const auto& service : user->services) {
            anonymous = anonymous || (service.primary && service.type == c_guid);
        }
        if (!anonymous) {
            return Reply::Error(failure, "Only an anonymous account can be upgraded");
        }
    }
    if (context.store.HasLoginType(context.userId, login->type)) {
        return Reply::Error(failure, "The account has a login of this type");
    }
    const std::string digest = login->Digest();
    // AddLogin runs only when the lookup finds no owner, and its own failure is answered in the
    // same way as a found owner.
    if (context.store.FindUserByLogin(login->type, digest)
        || !context.store.AddLogin(context.userId, login->type, login->providerId, digest, upgrade)) {
        return Reply::Error(failure, "This login belongs to another account");
    }
    // The caller keeps the session it came with; no new one is made.
    return LoginAnswer(context, context.userId, *login, context.sessionId, !upgrade);
}

Reply Upgrade(RequestContext& context)
{
    return AddProvider(context, true);
}

Reply Attach(RequestContext& context)
{
    return AddProvider(context, false);
}

Reply WriteList(RequestContext& context, std::string_view key, const std::vector<std::int64_t>& ids)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    writer.StartArray();
    // The limit counts ids, not written accounts: if 3 of the first 100 no longer load, 97 are
    // listed and the 101st is not tried.
    for (std::size_t i = 0; i < ids.size() && i < c_listLimit; ++i) {
        if (auto user = context.store.LoadUser(ids[i])) {
            WriteAccount(writer, *user, std::nullopt);
        }
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply FindByDevice(RequestContext& context)
{
    const auto device = JsonFields::Object(context.message, "device");
    const auto id = device ? JsonFields::Text(*device, "id") : std::nullopt;
    const auto type = device ? JsonFields::Text(*device, "type") : std::nullopt;
    if (!id || !type || id->empty() || type->empty() || id->size() > c_fieldLimit || type->size() > c_fieldLimit) {
        return Reply::Error(BackendErrors::Unknown, "\"device\" needs an \"id\" and a \"type\"");
    }
    // A user with several matching device rows is listed once, and the fixed order makes the cut
    // in WriteList keep the lowest ids.
    auto& statement = context.store.Db().Prepare(
        "SELECT DISTINCT user_id FROM devices WHERE id_type = ?1 AND identifier = ?2 ORDER BY user_id");
    statement.Bind(1, *type).Bind(2, *id);
    std::vector<std::int64_t> ids;
    while (statement.Step()) {
        ids.push_back(statement.Int(0));
    }
    // The rows are collected and the statement is reset before WriteList starts loading users from
    // the same store.
    statement.Reset();
    return WriteList(context, "users", ids);
}

Reply Friends(RequestContext& context)
{
    return WriteList(context, "friends", context.store.Friends(context.userId));
}

} // namespace

// The flag is true for exactly those handlers that take context.userId as given; the others find
// or create the user themselves, or need none.
void AccountEndpoints::Register(EndpointTable& table)
{
    table["/user/v1/create"] = Endpoint{false, Create};
    table["/user/v1/login"] = Endpoint{false, Login};
    table["/user/v1/upgrade"] = Endpoint{true, Upgrade};
    table["/user/v1/attach"] = Endpoint{true, Attach};
    table["/user/v1/device/find"] = Endpoint{false, FindByDevice};
    table["/user/v1/friends"] = Endpoint{true, Friends};
}

} // namespace Zindle::Server
