/*
 * Answers account requests: creating an account, logging in, adding a provider login, setting an
 * alias and listing friends. A login is reduced to a type and a digest, and that pair is what the
 * store is searched by. Create and Login work out the user from the message and put the id in the
 * context, while the other handlers start from an id the context already holds. Replies that show
 * a user go through WriteUser, which puts a token only on the login the caller passed to it.
 */
#include "server/src/UserEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/RandomText.h"
#include "server/src/SocialEndpoints.h"

namespace Zindle::Server {

namespace {

// The login type of an anonymous account. Create makes the token for it, and AddProvider refuses
// it as a type to add.
constexpr std::string_view c_guid = "guid";
// These limits count bytes, and a value exactly at its limit passes: a type of 32 bytes is
// accepted, one of 33 is refused.
constexpr std::size_t c_typeLimit = 32;
constexpr std::size_t c_tokenLimit = 4096;
constexpr std::size_t c_aliasLimit = 64;

// The explicit length copies just what was written, and the copy outlives the caller's local
// buffer.
std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Both members are views and own no text, so they are usable only while the text they point at
// lives.
struct LoginArguments {
    std::string_view type;
    std::string_view token;
};

// The "login" object's type and token; the token may be absent only where allowed.
std::optional<LoginArguments> ReadLogin(const RequestContext& context, bool tokenRequired)
{
    const auto login = JsonFields::Object(context.message, "login");
    if (!login) {
        return std::nullopt;
    }
    const auto type = JsonFields::Text(*login, "type");
    if (!type || type->empty() || type->size() > c_typeLimit) {
        return std::nullopt;
    }
    const auto token = JsonFields::Text(*login, "token");
    // A missing or empty token is refused only when one is required, but a token over the limit is
    // refused in both cases. Where it is optional, a missing token comes out as "", so callers
    // need to test only for empty.
    if ((tokenRequired && (!token || token->empty())) || (token && token->size() > c_tokenLimit)) {
        return std::nullopt;
    }
    return LoginArguments{*type, token.value_or("")};
}

// The code a refused provider token is answered with: the providers the game tells apart
// have their own codes.
int TokenRefusal(std::string_view type, int otherwise)
{
    if (type == "facebook") {
        return BackendErrors::InvalidFacebookToken;
    }
    if (type == "google") {
        return BackendErrors::InvalidGoogleToken;
    }
    return otherwise;
}

// A provider this server cannot ask is known by its token: the id is derived from it.
std::string ProviderId(std::string_view type, std::string_view token)
{
    // The type is part of the digested text, so one token used with two provider types gives two
    // different inputs. For type "google" and token "abc" the digest is taken of "google:abc", and
    // up to 16 characters of it follow "dev-".
    return "dev-" + BackendStore::Digest(std::string(type) + ":" + std::string(token)).substr(0, 16);
}

// Who a provider login names. A social-network login is asked of the social network: its
// token must be live, and the account it belongs to is the identity (any of the account's
// tokens leads to the same user). Other providers cannot be asked here and are known by
// their token. None when the social network refuses the token.
struct ProviderIdentity {
    // This id is shown to clients as the service id. The digest below is the key used to find the
    // user, so a lookup can leave this empty.
    std::string providerId;
    std::string digest;
    // Tells the handler to call LinkFriends once it knows the user id, which Identify does not.
    bool social = false;
};

std::optional<ProviderIdentity> Identify(const RequestContext& context, std::string_view type, std::string_view token)
{
    if (type == "facebook") {
        const auto account = SocialEndpoints::CheckToken(token, context.now);
        if (!account) {
            return std::nullopt;
        }
        return ProviderIdentity{*account, SocialEndpoints::LoginDigest(*account), true};
    }
    // The digest covers the token alone, because the type is passed to FindUserByLogin beside it.
    return ProviderIdentity{ProviderId(type, token), BackendStore::Digest(token), false};
}

// Answers a failed Identify. That can fail only for the "facebook" type, so the error code is
// fixed and TokenRefusal is not needed here.
Reply RefusedToken()
{
    return Reply::Error(BackendErrors::InvalidFacebookToken, "The social network does not accept this token");
}

Reply WriteLoginAnswer(RequestContext& context, std::int64_t userId, UserEndpoints::OwnToken token,
                       std::string_view sessionId, bool withBind)
{
    // The user is read again here, so a login that AddProvider has just stored is among the
    // services written below.
    const auto user = context.store.LoadUser(userId);
    if (!user) {
        return Reply::Error(BackendErrors::InternalError, "The account is gone");
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("login");
    writer.StartObject();
    writer.Key("user");
    UserEndpoints::WriteUser(writer, *user, token);
    writer.Key("session_id");
    JsonFields::WriteText(writer, sessionId);
    writer.EndObject();
    if (withBind) {
        writer.Key("bind");
        writer.StartObject();
        writer.Key("user");
        UserEndpoints::WriteUser(writer, *user, token);
        writer.Key("service_type");
        JsonFields::WriteText(writer, token.type);
        writer.Key("service_id");
        // Writes the value for the "service_id" key above. The break keeps it to one value, since
        // a JSON key takes a single one.
        for (const auto& service : user->services) {
            if (service.type == token.type) {
                JsonFields::WriteText(writer, service.providerId);
                break;
            }
        }
        writer.Key("session_id");
        JsonFields::WriteText(writer, sessionId);
        writer.EndObject();
    }
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply Create(RequestContext& context)
{
    // The token is optional at this point because a guid account has none yet. Other types are
    // tested for it below, where the refusal can carry the provider's own code.
    const auto login = ReadLogin(context, false);
    if (!login) {
        return Reply::Error(BackendErrors::CreateAccountFailed, "\"login\" needs a \"type\"");
    }
    std::string token;
    std::optional<ProviderIdentity> identity;
    if (login->type == c_guid) {
        token = RandomText::Token();
        // The token and the provider id are two separate random texts. The id is shown in user
        // trees, the token is what logs in, and the store receives only its digest. A token sent
        // along with the guid type is ignored.
        identity = ProviderIdentity{RandomText::Guid(), BackendStore::Digest(token), false};
    } else {
        if (login->token.empty()) {
            return Reply::Error(TokenRefusal(login->type, BackendErrors::CreateAccountFailed),
                                "A login token is required");
        }
        // Copied so that both branches leave the token in one string, which the OwnToken view
        // passed to WriteUser points into.
        token = std::string(login->token);
        identity = Identify(context, login->type, token);
        if (!identity) {
            return RefusedToken();
        }
    }
    // This has to follow Identify, which supplies the digest. For a social login the digest comes
    // from the account, so a second token of the same account is also caught here.
    if (context.store.FindUserByLogin(login->type, identity->digest)) {
        return Reply::Error(BackendErrors::CreateAccountFailed, "An account with this login exists");
    }
    const auto id = context.store.CreateUser(login->type, identity->providerId, identity->digest, context.now);
    // The user is loaded only if CreateUser gave an id, so the one test below covers a failed
    // creation and a failed read.
    const auto user = id ? context.store.LoadUser(*id) : std::nullopt;
    if (!user) {
        return Reply::Error(BackendErrors::CreateAccountFailed, "The account could not be created");
    }
    // Set only after the user has been stored and read back, so a refused creation leaves the
    // context's user id as it was.
    context.userId = *id;
    if (identity->social) {
        SocialEndpoints::LinkFriends(context.store, *id, identity->providerId);
    }
    // The answer holds the user and no session id, because no session is created here. The client
    // gets one by sending the token to the login request.
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("user");
    UserEndpoints::WriteUser(writer, *user, UserEndpoints::OwnToken{login->type, token});
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply Login(RequestContext& context)
{
    const auto login = ReadLogin(context, true);
    if (!login) {
        return Reply::Error(BackendErrors::LoginFailed, "\"login\" needs a \"type\" and a \"token\"");
    }
    // A guid token is digested just as Create did it, so the two digests match. The provider id
    // stays empty because only the digest is used for the lookup.
    const auto identity = login->type == c_guid
        ? std::optional<ProviderIdentity>(ProviderIdentity{{}, BackendStore::Digest(login->token), false})
        : Identify(context, login->type, login->token);
    if (!identity) {
        return RefusedToken();
    }
    const auto id = context.store.FindUserByLogin(login->type, identity->digest);
    if (!id) {
        return Reply::Error(BackendErrors::LoginFailed, "No account has this login");
    }
    context.userId = *id;
    if (identity->social) {
        // Repeated at every social login, so friends that joined since the last one can be linked
        // too.
        SocialEndpoints::LinkFriends(context.store, *id, identity->providerId);
    }
    const std::string sessionId = RandomText::Token();
    // The store gets a digest of the session id, and the client gets the text itself. The end time
    // is absolute: with now at 1000 and a lifetime of 3600 seconds, the session ends at 4600.
    context.store.CreateSession(BackendStore::Digest(sessionId), *id, context.now,
                                context.now + context.settings.sessionTtlSeconds);
    return WriteLoginAnswer(context, *id, UserEndpoints::OwnToken{login->type, login->token}, sessionId, false);
}

// Adds a provider login to the caller's account: as its primary (upgrade of an anonymous
// account) or beside the others (attach).
Reply AddProvider(RequestContext& context, bool upgrade)
{
    // Both uses share the same steps and differ in this code, in the test for an anonymous
    // account, in whether the login becomes primary and in the "bind" part of the answer.
    const int failure = upgrade ? BackendErrors::UpgradeAccountFailed : BackendErrors::BindFailed;
    const auto login = ReadLogin(context, true);
    if (!login || login->type == c_guid) {
        return Reply::Error(failure, "\"login\" needs a provider \"type\" other than guid and a \"token\"");
    }
    const auto user = context.store.LoadUser(context.userId);
    if (!user) {
        return Reply::Error(BackendErrors::InvalidSession, "Invalid session");
    }
    if (upgrade) {
        // An upgrade needs a guid login that is also the primary one. An account whose primary is
        // already a provider is refused even if it still has a guid login.
        bool anonymous = false;
        for (const auto& service : user->services) {
            anonymous = anonymous || (service.primary && service.type == c_guid);
        }
        if (!anonymous) {
            return Reply::Error(failure, "Only an anonymous account can be upgraded");
        }
    }
    // Tested before Identify, so a type the account already has is refused without asking the
    // social network. WriteUser and WriteLoginAnswer pick out a login by its type alone, which
    // relies on an account having one login per type.
    if (context.store.HasLoginType(context.userId, login->type)) {
        return Reply::Error(failure, "The account has a login of this type");
    }
    const auto identity = Identify(context, login->type, login->token);
    if (!identity) {
        return RefusedToken();
    }
    // AddLogin runs only if the lookup finds nobody, and a false result from it gets the same
    // answer as a login already taken.
    if (context.store.FindUserByLogin(login->type, identity->digest)
        || !context.store.AddLogin(context.userId, login->type, identity->providerId, identity->digest, upgrade)) {
        return Reply::Error(failure, "This login belongs to another account");
    }
    if (identity->social) {
        SocialEndpoints::LinkFriends(context.store, context.userId, identity->providerId);
    }
    // The caller keeps its current session: the id is passed back as it came and no new one is
    // stored.
    return WriteLoginAnswer(context, context.userId, UserEndpoints::OwnToken{login->type, login->token},
                            context.sessionId, !upgrade);
}

Reply Upgrade(RequestContext& context)
{
    return AddProvider(context, true);
}

Reply Attach(RequestContext& context)
{
    return AddProvider(context, false);
}

Reply Alias(RequestContext& context)
{
    const auto alias = JsonFields::Text(context.message, "alias");
    // The size is in bytes, not letters: 32 letters of two bytes each in UTF-8 already fill the
    // 64.
    if (!alias || alias->empty() || alias->size() > c_aliasLimit) {
        return Reply::Error(BackendErrors::Unknown, "\"alias\" must be a text of 1 to 64 bytes");
    }
    if (!context.store.SetAlias(context.userId, *alias)) {
        return Reply::Error(BackendErrors::InternalError, "The alias could not be stored");
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("alias");
    JsonFields::WriteText(writer, *alias);
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply FriendsList(RequestContext& context)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("friends");
    writer.StartArray();
    for (std::int64_t id : context.store.Friends(context.userId)) {
        // A friend whose record cannot be loaded is left out, so one missing user does not fail
        // the whole list.
        if (auto user = context.store.LoadUser(id)) {
            UserEndpoints::WriteUser(writer, *user, std::nullopt);
        }
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

} // namespace

// Writes one complete object, so the caller must have just written a key or be inside an array.
void UserEndpoints::WriteUser(JsonWriter& writer, const UserRecord& user, std::optional<OwnToken> ownToken)
{
    writer.StartObject();
    writer.Key("id");
    writer.Int64(user.id);
    // Accounts have no name of their own here; the alias stands in for it.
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
        writer.Key("type");
        JsonFields::WriteText(writer, service.type);
        writer.Key("id");
        JsonFields::WriteText(writer, service.providerId);
        // With an own token of type "facebook" and services guid and facebook, only the second
        // gets a "token". With no own token, none does.
        if (ownToken && ownToken->type == service.type) {
            writer.Key("token");
            JsonFields::WriteText(writer, ownToken->token);
        }
        // Written only when true, so a reader must take a missing "primary" as false.
        if (service.primary) {
            writer.Key("primary");
            writer.Bool(true);
        }
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
}

void UserEndpoints::Register(EndpointTable& table)
{
    // The flag is true for the handlers that read context.userId on entry, and false for the two
    // that find or create the user themselves.
    table["/user/login/create"] = Endpoint{false, Create};
    table["/user/login/login"] = Endpoint{false, Login};
    table["/user/login/upgrade"] = Endpoint{true, Upgrade};
    table["/user/login/attach"] = Endpoint{true, Attach};
    table["/user/alias"] = Endpoint{true, Alias};
    table["/user/login/friendslist"] = Endpoint{true, FriendsList};
}

} // namespace Zindle::Server
