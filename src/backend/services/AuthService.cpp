/*
 * Creates accounts, logs in, upgrades, attaches and lists accounts, checking the arguments before
 * a request is made. Each public call that sends goes through Verified or forwards to an overload
 * that does; a failed check logs, returns a null handle and never runs the callback. One of the
 * Send methods then makes the request and reads the answer with the Create functions of Model,
 * which refuse a bad record as a whole. A login or upgrade answer stores the user in
 * m_currentUser, which Upgrade, Attach and Friends need, and shares it with UserService.
 */
#include "backend/services/AuthService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/LeaderboardRecords.h"
#include "backend/services/ServiceCall.h"
#include "backend/transport/LogID.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"

#include <utility>

namespace Quendle::Corvane::Services::Auth {

namespace {

// Not accepted by CheckType: the overloads that take AppleGameCentreParams put this type into the
// arguments themselves.
constexpr std::string_view c_gameCentre = "apple_game_centre";
constexpr std::string_view c_needLogin = "Need to log in first";

void LogError(std::string_view message)
{
    // The message goes in as an argument and not as the format, so braces in it, as in the JSON
    // texts logged below, are not taken for placeholders.
    Core::Logging::Log::Error(LogID::CORVANE(), "{0}", std::string(message));
}

std::string JsonText(const Core::JSONValue& value)
{
    return Core::JSON::Serialise(value).value_or("?");
}

// A required member of the asked kind; a missing or mistyped one logs and fails.
template <typename T>
bool Require(const std::optional<T>& value, std::string_view key, std::string_view record)
{
    // Tests presence, not truth: an optional holding false or 0 passes. Callers join these calls
    // with ||, so only the first bad member of a record is logged.
    if (!value)
        LogError(std::string(record) + ": \"" + std::string(key) + "\" is missing or not of its type");
    return value.has_value();
}

// An optional member: absent (or null) is fine, present with another kind fails.
template <typename T>
bool Optional(const Core::JSONObject& tree, std::string_view key, const std::optional<T>& value, std::string_view record)
{
    // Member answers null both for a missing member and for a JSON null. So "primary": null
    // passes, while "primary": "yes" fails, since it is there but gave no bool.
    if (AnswerReader::Member(tree, key) == nullptr || value)
        return true;
    LogError(std::string(record) + ": \"" + std::string(key) + "\" is not of its type");
    return false;
}

std::optional<std::chrono::sys_seconds> ReadTime(const Core::JSONObject& tree, std::string_view key)
{
    // A text that does not parse gives no value, just like a missing member. Optional tells them
    // apart: the member is present without a value, so the record is refused.
    const std::optional<std::string> text = AnswerReader::Text(tree, key);
    return text ? Deprecated::V1::ParseInvariantDateTime(*text) : std::nullopt;
}

std::string TimeText(const std::optional<std::chrono::sys_seconds>& time)
{
    // Seconds since the epoch, e.g. 86400 for midnight of 2 January 1970; no time gives an empty
    // text.
    return time ? std::to_string(time->time_since_epoch().count()) : std::string();
}

template <typename T>
std::string OptionalText(const std::optional<T>& value)
{
    if (!value)
        return {};
    // Bool needs its own branch, as std::to_string would print true as 1. The branch is chosen at
    // compile time; an int of 7 gives "7".
    if constexpr (std::is_same_v<T, bool>)
        return *value ? "True" : "False";
    else
        return std::to_string(*value);
}

// Reads the account under the key and on failure logs the raw member, or null when it is missing.
// The account member at fault has by then been logged by Account::Create.
std::optional<Model::Account> AccountFrom(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONObject* user = AnswerReader::Object(tree, key);
    std::optional<Model::Account> account = user != nullptr ? Model::Account::Create(*user) : std::nullopt;
    if (!account) {
        const Core::JSONValue* data = tree.Find(key);
        LogError("Account intantiation fails. Data=" + (data != nullptr ? JsonText(*data) : std::string("null")));
    }
    return account;
}

Core::JSONObject TokenPayload(std::string_view token)
{
    Core::JSONObject payload;
    payload.Set("token", Core::JSONValue(token));
    return payload;
}

Core::JSONObject GameCentrePayload(const AppleGameCentreParams& params)
{
    Core::JSONObject payload;
    payload.Set("public_key_url", Core::JSONValue(params.PublicKeyUrl));
    payload.Set("bundle_id", Core::JSONValue(params.AppBundleId));
    payload.Set("player_id", Core::JSONValue(params.PlayerId));
    payload.Set("timestamp", Core::JSONValue(params.Timestamp));
    payload.Set("salt", Core::JSONValue(params.Salt));
    payload.Set("signature", Core::JSONValue(params.Signature));
    return payload;
}

// The common shape of create, login, upgrade and attach requests: {"type": T, "payload": {...}}.
// What the payload holds depends on the type; Login adds "platform" beside the two, not inside the
// payload.
Core::JSONObject Arguments(std::string_view type, Core::JSONObject payload)
{
    Core::JSONObject arguments;
    arguments.Set("type", Core::JSONValue(type));
    arguments.Set("payload", Core::JSONValue(std::move(payload)));
    return arguments;
}

void CheckToken(std::string_view token)
{
    if (token.empty())
        throw AuthService::RequestNotVerified("Authentication token is not given.");
}

void CheckType(std::string_view type)
{
    if (type != AuthType::Guid && type != AuthType::Facebook)
        throw AuthService::RequestNotVerified("Authentication type must be guid or facebook.");
}

void CheckGameCentre(const AppleGameCentreParams& params)
{
    // The first bad field decides the message. Platform is left to CheckPlatform, because only
    // Login sends it; Create, Upgrade and Attach accept params without one.
    if (params.PublicKeyUrl.empty())
        throw AuthService::RequestNotVerified("Public key URL is not given.");
    if (params.AppBundleId.empty())
        throw AuthService::RequestNotVerified("App bundle ID is not given.");
    if (params.PlayerId.empty())
        throw AuthService::RequestNotVerified("Player ID is not given.");
    if (params.Timestamp == 0)
        throw AuthService::RequestNotVerified("Timestamp is wrong.");
    if (params.Salt.empty())
        throw AuthService::RequestNotVerified("Salt is not given.");
    if (params.Signature.empty())
        throw AuthService::RequestNotVerified("Signature is not given.");
}

void CheckPlatform(std::string_view platform)
{
    if (platform.empty())
        throw AuthService::RequestNotVerified("Platform is not given.");
}

// Runs the checks and the send; a failed check is logged and answers no handle.
template <typename Checks, typename Send>
auto Verified(Checks checks, Send send) -> decltype(send())
{
    // Only the checks run inside the try, so an exception thrown while sending is not taken for a
    // refusal. Both functions run before this returns, which is why the callers' lambdas may
    // capture their arguments by reference. The return type must accept nullptr.
    try {
        checks();
    } catch (const AuthService::RequestNotVerified& refusal) {
        LogError(refusal.what());
        return nullptr;
    }
    return send();
}

} // namespace

namespace Model {

std::optional<AuthMethod> AuthMethod::Create(const Core::JSONObject& tree)
{
    const auto id = AnswerReader::Text(tree, "id");
    const auto type = AnswerReader::Text(tree, "type");
    const auto token = AnswerReader::Text(tree, "token");
    const auto primary = AnswerReader::Bool(tree, "primary");
    // Only "primary" may be missing, and then the method is not primary.
    if (!Require(id, "id", "AuthMethod") || !Require(type, "type", "AuthMethod") || !Require(token, "token", "AuthMethod") ||
        !Optional(tree, "primary", primary, "AuthMethod"))
        return std::nullopt;
    return AuthMethod{*id, *type, *token, primary.value_or(false)};
}

std::string AuthMethod::ToString() const
{
    // The token is left out of the text.
    return "AuthMethod: Id=" + Id + ", AuthType=" + AuthType + ", IsPrimaryMethod=" + (IsPrimaryMethod ? "True" : "False");
}

std::optional<Account> Account::Create(const Core::JSONObject& tree)
{
    // An id must fit 32 bits: 3000000000 is above 2147483647, so it is read as no value and the
    // account is refused.
    const auto id = AnswerReader::Integer<std::int32_t>(tree, "id");
    const auto name = AnswerReader::Text(tree, "name");
    const auto alias = AnswerReader::Text(tree, "alias");
    const auto hasApp = AnswerReader::Bool(tree, "hasapp");
    const Core::JSONArray* services = AnswerReader::Array(tree, "services");
    // The array is a pointer, so its presence is wrapped in an optional to go through Require like
    // the rest. This must pass before services is dereferenced below. An account with "hasapp"
    // false is valid.
    if (!Require(id, "id", "Account") || !Require(name, "name", "Account") || !Require(alias, "alias", "Account") ||
        !Require(hasApp, "hasapp", "Account") ||
        !Require(services != nullptr ? std::optional<bool>(true) : std::nullopt, "services", "Account"))
        return std::nullopt;
    Account account{id, *name, *alias, hasApp, std::nullopt, {}};
    for (const Core::JSONValue& element : *services) {
        const Core::JSONObject* method = element.AsObject();
        std::optional<AuthMethod> read = method != nullptr ? AuthMethod::Create(*method) : std::nullopt;
        // One unreadable method, or an element that is no object, refuses the whole account; an
        // empty array is fine and leaves AuthMethods empty.
        if (!read) {
            LogError("AuthMethod instantiation fails. Data=" + JsonText(element));
            return std::nullopt;
        }
        // Copied here because the move below gives up the contents of read. When several methods
        // are marked primary, the last one wins; when none is, PrimaryAuthMethod stays empty.
        if (read->IsPrimaryMethod)
            account.PrimaryAuthMethod = *read;
        account.AuthMethods.push_back(std::move(*read));
    }
    return account;
}

std::string Account::ToString() const
{
    std::string text = "Account: Id=" + OptionalText(Id) + ", Name=" + Name + ", Alias=" + Alias +
                       ", HasApp=" + OptionalText(HasApp) +
                       ", PrimaryAuthMethod=" + (PrimaryAuthMethod ? PrimaryAuthMethod->ToString() : std::string()) +
                       ", AuthMethods=[";
    for (std::size_t i = 0; i < AuthMethods.size(); ++i)
        text += (i > 0 ? ", " : "") + AuthMethods[i].ToString();
    return text + "]";
}

std::optional<AuthResult> AuthResult::Create(const Core::JSONObject& tree)
{
    std::optional<Model::Account> account = AccountFrom(tree, "user");
    if (!account)
        return std::nullopt;
    const auto session = AnswerReader::Text(tree, "session_id");
    const auto lastSeen = ReadTime(tree, "last_seen");
    const auto firstSeen = ReadTime(tree, "first_seen");
    const auto count = AnswerReader::Integer<std::int32_t>(tree, "session_count");
    // Only the session id is required. The times and the count may be absent, but a wrong kind
    // refuses the result, e.g. a "session_count" of "12" as text.
    if (!Require(session, "session_id", "AuthResult") || !Optional(tree, "last_seen", lastSeen, "AuthResult") ||
        !Optional(tree, "first_seen", firstSeen, "AuthResult") || !Optional(tree, "session_count", count, "AuthResult"))
        return std::nullopt;
    return AuthResult{std::move(*account), *session, lastSeen, firstSeen, count};
}

std::string AuthResult::ToString() const
{
    return "AuthResult: Account=" + Account.ToString() + ", LastSeen=" + TimeText(LastSeen) +
           ", FirstSeen=" + TimeText(FirstSeen) + ", SessionCount=" + OptionalText(SessionCount) +
           ", IsAuthenticated=" + (IsAuthenticated() ? "True" : "False");
}

std::optional<AttachResult> AttachResult::Create(const Core::JSONObject& tree)
{
    std::optional<Model::Account> account = AccountFrom(tree, "user");
    if (!account)
        return std::nullopt;
    // All three texts are required here, unlike in AuthResult, where two of the other members may
    // be missing times. SendAttach later copies the session id to the current user.
    const auto type = AnswerReader::Text(tree, "service_type");
    const auto serviceId = AnswerReader::Text(tree, "service_id");
    const auto session = AnswerReader::Text(tree, "session_id");
    if (!Require(type, "service_type", "AttachResult") || !Require(serviceId, "service_id", "AttachResult") ||
        !Require(session, "session_id", "AttachResult"))
        return std::nullopt;
    return AttachResult{std::move(*account), *type, *serviceId, *session};
}

// Like the text of AuthResult, this leaves out the session id.
std::string AttachResult::ToString() const
{
    return "AttachResult: Account=" + Account.ToString() + ", AuthType=" + AuthType + ", ServiceId=" + ServiceId;
}

} // namespace Model

GuidFacebookParams::GuidFacebookParams(std::string_view authType, std::string authToken, std::string platform)
    : AuthToken(std::move(authToken)), Platform(std::move(platform))
{
    SetAuthType(authType);
}

void GuidFacebookParams::SetAuthType(std::string_view type)
{
    // Any other type is ignored and the earlier one kept. With none set, the overloads below pass
    // an empty text on and CheckType refuses the call.
    if (type == AuthType::Guid || type == AuthType::Facebook)
        m_authType = std::string(type);
}

void AuthService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    // The user service may be absent; a login then still works and sets only m_currentUser here.
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

AuthService::Operation<Model::Account> AuthService::Create(std::string_view authToken, std::string_view authType,
                                                           Callback<Model::Account> callback)
{
    // The callback is moved only inside the second lambda, so it is consumed once the checks have
    // passed and otherwise dropped uncalled.
    return Verified([&] { CheckToken(authToken); CheckType(authType); },
                    [&] { return SendAccount(Arguments(authType, TokenPayload(authToken)), std::move(callback)); });
}

AuthService::Operation<Model::Account> AuthService::Create(const AppleGameCentreParams& params,
                                                           Callback<Model::Account> callback)
{
    return Verified([&] { CheckGameCentre(params); },
                    [&] { return SendAccount(Arguments(c_gameCentre, GameCentrePayload(params)), std::move(callback)); });
}

AuthService::Operation<Model::Account> AuthService::Create(const GuidFacebookParams& params,
                                                           Callback<Model::Account> callback)
{
    return Create(params.AuthToken, params.AuthType().value_or(""), std::move(callback));
}

AuthService::Operation<Model::AuthResult> AuthService::Login(std::string_view authToken, std::string_view authType,
                                                             std::string_view platform,
                                                             Callback<Model::AuthResult> callback)
{
    return Verified([&] { CheckToken(authToken); CheckType(authType); CheckPlatform(platform); },
                    [&] {
                        Core::JSONObject arguments = Arguments(authType, TokenPayload(authToken));
                        arguments.Set("platform", Core::JSONValue(platform));
                        return SendLogin("login", false, std::move(arguments), std::move(callback));
                    });
}

AuthService::Operation<Model::AuthResult> AuthService::Login(const AppleGameCentreParams& params,
                                                             Callback<Model::AuthResult> callback)
{
    return Verified([&] { CheckGameCentre(params); CheckPlatform(params.Platform); },
                    [&] {
                        Core::JSONObject arguments = Arguments(c_gameCentre, GameCentrePayload(params));
                        arguments.Set("platform", Core::JSONValue(params.Platform));
                        return SendLogin("login", false, std::move(arguments), std::move(callback));
                    });
}

AuthService::Operation<Model::AuthResult> AuthService::Login(const GuidFacebookParams& params,
                                                             Callback<Model::AuthResult> callback)
{
    return Login(params.AuthToken, params.AuthType().value_or(""), params.Platform, std::move(callback));
}

AuthService::Operation<Model::AuthResult> AuthService::Upgrade(std::string_view facebookToken,
                                                               Callback<Model::AuthResult> callback)
{
    return Verified(
        [&] {
            // Tests this service's own user, which is set when a login answer arrives: an Upgrade
            // made right after a first Login returns, but before its answer, is refused. It comes
            // before the token check, so the login message wins when both fail.
            if (!m_currentUser)
                throw RequestNotVerified(std::string(c_needLogin));
            CheckToken(facebookToken);
        },
        [&] {
            return SendLogin("upgrade", true, Arguments(AuthType::Facebook, TokenPayload(facebookToken)),
                             std::move(callback));
        });
}

AuthService::Operation<Model::AuthResult> AuthService::Upgrade(const AppleGameCentreParams& params,
                                                               Callback<Model::AuthResult> callback)
{
    return Verified(
        [&] {
            if (!m_currentUser)
                throw RequestNotVerified(std::string(c_needLogin));
            CheckGameCentre(params);
        },
        [&] { return SendLogin("upgrade", true, Arguments(c_gameCentre, GameCentrePayload(params)), std::move(callback)); });
}

AuthService::Operation<Model::AttachResult> AuthService::Attach(std::string_view authToken, std::string_view authType,
                                                                Callback<Model::AttachResult> callback)
{
    return Verified(
        [&] {
            if (!m_currentUser)
                throw RequestNotVerified(std::string(c_needLogin));
            // Unlike in the token form of Upgrade, the type is the caller's choice, so it has to
            // be checked as well.
            CheckToken(authToken);
            CheckType(authType);
        },
        [&] { return SendAttach(Arguments(authType, TokenPayload(authToken)), std::move(callback)); });
}

AuthService::Operation<Model::AttachResult> AuthService::Attach(const AppleGameCentreParams& params,
                                                                Callback<Model::AttachResult> callback)
{
    return Verified(
        [&] {
            if (!m_currentUser)
                throw RequestNotVerified(std::string(c_needLogin));
            CheckGameCentre(params);
        },
        [&] { return SendAttach(Arguments(c_gameCentre, GameCentrePayload(params)), std::move(callback)); });
}

AuthService::Operation<Model::AttachResult> AuthService::Attach(const GuidFacebookParams& params,
                                                                Callback<Model::AttachResult> callback)
{
    return Attach(params.AuthToken, params.AuthType().value_or(""), std::move(callback));
}

// The type comes before the id in the parameter list; both are texts, so the compiler does not
// notice when they are swapped.
AuthService::Operation<AuthService::AccountList> AuthService::FindUsers(std::string_view udidType, std::string_view udid,
                                                                        Callback<AccountList> callback)
{
    return Verified(
        [&] {
            if (udid.empty())
                throw RequestNotVerified("Device ID (UDID) is not given.");
            if (udidType.empty())
                throw RequestNotVerified("Device ID type (UDID type) is not given.");
        },
        [&] {
            Core::JSONObject device;
            device.Set("id", Core::JSONValue(udid));
            device.Set("type", Core::JSONValue(udidType));
            Core::JSONObject arguments;
            arguments.Set("device", Core::JSONValue(std::move(device)));
            // No session goes along, so accounts can be looked up by device before a login. The
            // answer lists them under "users", whereas Friends reads "friends".
            return SendList("device/find", false, "users", std::move(arguments), std::move(callback));
        });
}

AuthService::Operation<AuthService::AccountList> AuthService::Friends(Callback<AccountList> callback)
{
    return Verified(
        [&] {
            if (!m_currentUser)
                throw RequestNotVerified(std::string(c_needLogin));
        },
        [&] { return SendList("friends", true, "friends", {}, std::move(callback)); });
}

// Sends a create request and hands out the account without touching m_currentUser: a new account
// still has to log in.
AuthService::Operation<Model::Account> AuthService::SendAccount(Core::JSONObject arguments,
                                                                Callback<Model::Account> callback)
{
    const ServiceCall call{GetServiceURL("create"), m_currentUser, false, true, std::move(arguments)};
    return call.Start<std::optional<Model::Account>>(
        m_requestManager,
        [callback = std::move(callback)](Request& done, const Operation<Model::Account>& operation) {
            std::optional<Model::Account> account;
            if (done.IsSuccessful() && done.ResponseData())
                account = AccountFrom(*done.ResponseData(), "user");
            if (operation != nullptr)
                operation->Complete(account);
            // The flag is about the request, not the record: true with no account means that the
            // answer came but held no readable account. The same holds for the three Send methods
            // below, so a caller must test the value too.
            if (callback)
                callback(done.IsSuccessful(), account);
        });
}

AuthService::Operation<Model::AuthResult> AuthService::SendLogin(std::string_view subPath, bool withSession,
                                                                 Core::JSONObject arguments,
                                                                 Callback<Model::AuthResult> callback)
{
    // A login goes out with no user even when one is logged in; an upgrade carries the current
    // user and session.
    const ServiceCall call{GetServiceURL(subPath), withSession ? m_currentUser : nullptr, withSession, true,
                           std::move(arguments)};
    return call.Start<std::optional<Model::AuthResult>>(
        m_requestManager,
        [this, callback = std::move(callback)](Request& done, const Operation<Model::AuthResult>& operation) {
            std::optional<Model::AuthResult> result;
            // Points into the answer held by done, so it can be read again below. It is null for a
            // failed request, an empty body or a missing "login"; of these, the failed request is
            // not logged here.
            const Core::JSONObject* login =
                done.IsSuccessful() && done.ResponseData() ? AnswerReader::Object(*done.ResponseData(), "login") : nullptr;
            if (login != nullptr)
                result = Model::AuthResult::Create(*login);
            else if (done.IsSuccessful())
                LogError("The login answer holds no \"login\" object");
            if (result) {
                // The "user" object is read a second time, into the User that later requests are
                // made with; result keeps its own Account. The session id comes from the login
                // object around it, hence it is set separately.
                auto user = std::make_shared<User>();
                if (const Core::JSONObject* tree = AnswerReader::Object(*login, "user"))
                    user->Load(*tree);
                user->SessionID = result->SessionId;
                // Both services now hold the same User object, so a session id written later by
                // SendAttach is seen through UserService too, as long as neither has replaced its
                // user. This happens before Complete and the callback, which can therefore make
                // session calls at once.
                m_currentUser = user;
                if (m_userService)
                    m_userService->SetCurrentUserReference(user);
            }
            if (operation != nullptr)
                operation->Complete(result);
            if (callback)
                callback(done.IsSuccessful(), result);
        });
}

AuthService::Operation<Model::AttachResult> AuthService::SendAttach(Core::JSONObject arguments,
                                                                    Callback<Model::AttachResult> callback)
{
    const ServiceCall call{GetServiceURL("attach"), m_currentUser, true, true, std::move(arguments)};
    return call.Start<std::optional<Model::AttachResult>>(
        m_requestManager,
        [this, callback = std::move(callback)](Request& done, const Operation<Model::AttachResult>& operation) {
            std::optional<Model::AttachResult> result;
            const Core::JSONObject* bind =
                done.IsSuccessful() && done.ResponseData() ? AnswerReader::Object(*done.ResponseData(), "bind") : nullptr;
            if (bind != nullptr)
                result = Model::AttachResult::Create(*bind);
            // The new session id is written into the existing User; the account in the result is
            // handed to the caller but not merged into that user.
            if (result && m_currentUser)
                m_currentUser->SessionID = result->SessionId;
            if (operation != nullptr)
                operation->Complete(result);
            if (callback)
                callback(done.IsSuccessful(), result);
        });
}

AuthService::Operation<AuthService::AccountList> AuthService::SendList(std::string_view subPath, bool withSession,
                                                                       std::string listKey, Core::JSONObject arguments,
                                                                       Callback<AccountList> callback)
{
    const ServiceCall call{GetServiceURL(subPath), withSession ? m_currentUser : nullptr, withSession, true,
                           std::move(arguments)};
    return call.Start<std::optional<AccountList>>(
        m_requestManager, [listKey = std::move(listKey), callback = std::move(callback)](
                              Request& done, const Operation<AccountList>& operation) {
            std::optional<AccountList> accounts;
            const Core::JSONArray* list =
                done.IsSuccessful() && done.ResponseData() ? AnswerReader::Array(*done.ResponseData(), listKey) : nullptr;
            if (list != nullptr) {
                // Emplacing first separates an empty list from none: [] gives zero accounts, a
                // missing array gives no value.
                accounts.emplace();
                for (const Core::JSONValue& element : *list) {
                    const Core::JSONObject* tree = element.AsObject();
                    std::optional<Model::Account> account = tree != nullptr ? Model::Account::Create(*tree) : std::nullopt;
                    // All or nothing, and stricter than the friends fetch of UserService: an
                    // element that is no object fails as well. With three elements and a bad
                    // second one, the first is dropped, the third is never read and the caller
                    // gets no value.
                    if (!account) {
                        LogError("Account intantiation fails. Data=" + JsonText(Core::JSONValue(*list)));
                        accounts.reset();
                        break;
                    }
                    accounts->push_back(std::move(*account));
                }
            }
            if (operation != nullptr)
                operation->Complete(accounts);
            if (callback)
                callback(done.IsSuccessful(), accounts);
        });
}

} // namespace Quendle::Corvane::Services::Auth
