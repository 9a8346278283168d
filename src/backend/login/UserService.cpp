/*
 * Turns account actions into backend requests and their answers into User objects. Creation goes
 * through SendCreate, while login, upgrade and attach share SendLogin, which installs the answered
 * user with SetCurrentUser and so starts a friends fetch as well. The alias and friends requests
 * are made for the user that is current when they are sent. Completions that touch the service
 * hold a weak reference to m_alive beside the raw this pointer and stop when it has expired;
 * SendCreate needs neither, since its completion changes no state of the service.
 */
#include "backend/login/UserService.h"

#include "backend/services/AnswerReader.h"
#include "backend/services/ServiceCall.h"

#include <initializer_list>
#include <utility>

namespace Quendle::Corvane {

namespace {

Core::JSONObject LoginObject(std::initializer_list<std::pair<std::string_view, std::string_view>> members)
{
    Core::JSONObject login;
    for (const auto& member : members)
        login.Set(std::string(member.first), Core::JSONValue(member.second));
    return login;
}

// Wraps one value as the request's only argument, so a login object is sent as {"login": {...}}
// and an alias as {"alias": "..."}.
Core::JSONObject Arguments(std::string_view key, Core::JSONValue value)
{
    Core::JSONObject arguments;
    arguments.Set(std::string(key), std::move(value));
    return arguments;
}

} // namespace

void UserService::SetCurrentUser(UserPtr user)
{
    // The new user and the empty list must be in place before the fetch: UpdateCurrentFriends
    // builds its request from m_currentUser, and the previous user's friends must not show while
    // it runs.
    m_currentUser = std::move(user);
    m_friends.clear();
    UpdateCurrentFriends();
}

void UserService::Logout()
{
    // State is cleared before the event, so a listener that asks for CurrentUser() already gets
    // null.
    m_currentUser.reset();
    m_friends.clear();
    LoginChanged.Raise(nullptr);
}

UserService::UserOperation UserService::CreateAnonymousUser(UserServiceCallback callback)
{
    return SendCreate(std::move(callback), LoginObject({{"type", AuthType::Guid}}));
}

UserService::UserOperation UserService::CreateAuthenticatedUser(UserServiceCallback callback, std::string_view authType,
                                                                std::string_view authToken)
{
    return SendCreate(std::move(callback), LoginObject({{"type", authType}, {"token", authToken}}));
}

UserService::UserOperation UserService::SendCreate(UserServiceCallback callback, Core::JSONObject login)
{
    const ServiceCall call{"/user/login/create", nullptr, false, true, Arguments("login", std::move(login))};
    return call.Start<UserOpCompleted>(m_requestManager, [callback = std::move(callback)](
                                                              Request& done, const std::shared_ptr<AsyncCorvaneOperation<UserOpCompleted>>& operation) {
        const bool success = RequestSucceeded(done);
        // A User object exists whatever happens, so the callback never gets a null pointer; after
        // a failed request it is simply an unloaded one.
        auto user = std::make_shared<User>();
        if (success && done.ResponseData()) {
            if (const Core::JSONObject* tree = AnswerReader::Object(*done.ResponseData(), "user"))
                user->Load(*tree);
        }
        if (operation != nullptr)
            operation->Complete({success, user, done.Status()});
        if (callback)
            callback(success, user, done.Status());
    });
}

UserService::UserOperation UserService::Login(UserServiceCallback callback, std::string_view authType,
                                              std::string_view authToken)
{
    // Login is the only one of the three that names the platform and sends no session: it starts
    // one, while upgrade and attach extend the login that exists.
    return SendLogin("/user/login/login", false,
                     LoginObject({{"platform", c_platform}, {"type", authType}, {"token", authToken}}),
                     std::move(callback), LoginEvent::LoginChanged);
}

UserService::UserOperation UserService::UpgradeUser(UserServiceCallback callback, std::string_view authType,
                                                    std::string_view authToken)
{
    return SendLogin("/user/login/upgrade", true, LoginObject({{"type", authType}, {"token", authToken}}),
                     std::move(callback), LoginEvent::UserModified);
}

UserService::UserOperation UserService::AttachService(UserServiceCallback callback, std::string_view authType,
                                                      std::string_view authToken)
{
    return SendLogin("/user/login/attach", true, LoginObject({{"type", authType}, {"token", authToken}}),
                     std::move(callback), LoginEvent::UserModified);
}

UserService::UserOperation UserService::SendLogin(std::string url, bool withSession, Core::JSONObject login,
                                                  UserServiceCallback callback, LoginEvent event)
{
    const ServiceCall call{std::move(url), withSession ? m_currentUser : nullptr, withSession, true,
                           Arguments("login", std::move(login))};
    return call.Start<UserOpCompleted>(
        m_requestManager,
        [this, alive = std::weak_ptr<char>(m_alive), event, callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<UserOpCompleted>>& operation) {
            if (alive.expired())
                return;
            // Stays null until every part of the answer has been checked, so the single test below
            // covers a failed request, an empty body, a missing object and a user that does not
            // load.
            UserPtr user;
            if (RequestSucceeded(done) && done.ResponseData()) {
                if (const Core::JSONObject* login = AnswerReader::Object(*done.ResponseData(), "login")) {
                    const Core::JSONObject* tree = AnswerReader::Object(*login, "user");
                    std::optional<std::string> session = AnswerReader::Text(*login, "session_id");
                    auto loaded = std::make_shared<User>();
                    // The order of the tests matters: tree is dereferenced only once it is known
                    // to be there. The session id is put on the user before SetCurrentUser, since
                    // the friends request goes out for that user.
                    if (tree != nullptr && session && loaded->Load(*tree)) {
                        loaded->SessionID = std::move(*session);
                        user = std::move(loaded);
                    }
                }
            }
            if (!user) {
                if (operation != nullptr)
                    operation->Complete({false, nullptr, done.Status()});
                if (callback)
                    callback(false, nullptr, done.Status());
                return;
            }
            // Runs before the notifications, so the callback finds CurrentUser() equal to the user
            // it is given.
            SetCurrentUser(user);
            if (operation != nullptr)
                operation->Complete({true, user, done.Status()});
            if (callback)
                callback(true, user, done.Status());
            (event == LoginEvent::LoginChanged ? LoginChanged : UserModified).Raise(user);
        });
}

UserService::UserOperation UserService::ChangeCurrentUserAlias(std::string_view alias, UserServiceCallback callback)
{
    const ServiceCall call{"/user/alias", m_currentUser, true, true, Arguments("alias", Core::JSONValue(alias))};
    return call.Start<UserOpCompleted>(
        m_requestManager,
        [this, alive = std::weak_ptr<char>(m_alive), callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<UserOpCompleted>>& operation) {
            if (alive.expired())
                return;
            // The alias stored is the one the server answers, not the one asked for: a request for
            // "Ann" answered with "Ann2" leaves Alias as "Ann2". An answer without a text alias
            // counts as a failure even when the request succeeded.
            std::optional<std::string> alias;
            if (RequestSucceeded(done) && done.ResponseData())
                alias = AnswerReader::Text(*done.ResponseData(), "alias");
            const bool success = alias.has_value();
            // A Logout may have cleared the user while the request ran, hence the test.
            if (success && m_currentUser)
                m_currentUser->Alias = std::move(*alias);
            if (operation != nullptr)
                operation->Complete({success, m_currentUser, done.Status()});
            if (callback)
                callback(success, m_currentUser, done.Status());
            if (success)
                UserModified.Raise(m_currentUser);
        });
}

UserService::UserListOperation UserService::UpdateCurrentFriends(UserServiceListCallback callback)
{
    const ServiceCall call{"/user/login/friendslist", m_currentUser, true, true, {}};
    return call.Start<UserListOpCompleted>(
        m_requestManager,
        [this, alive = std::weak_ptr<char>(m_alive), callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<UserListOpCompleted>>& operation) {
            if (alive.expired())
                return;
            std::vector<UserPtr> friends;
            bool success = false;
            if (RequestSucceeded(done) && done.ResponseData()) {
                // The "friends" array is required, but it may be empty: that is a success which
                // clears m_friends and raises the event.
                if (const Core::JSONArray* list = AnswerReader::Array(*done.ResponseData(), "friends")) {
                    success = true;
                    for (const Core::JSONValue& element : *list) {
                        const Core::JSONObject* tree = element.AsObject();
                        // Elements that are no object are skipped, while an object that does not
                        // load fails the whole fetch. With [A, 5, B] the result is A and B; if B
                        // does not load, success is false, m_friends keeps its earlier list and
                        // FriendsUpdated is not raised.
                        if (tree == nullptr)
                            continue;
                        auto loaded = std::make_shared<User>();
                        if (!loaded->Load(*tree)) {
                            success = false;
                            break;
                        }
                        friends.push_back(std::move(loaded));
                    }
                }
            }
            if (success)
                m_friends = friends;
            if (operation != nullptr)
                operation->Complete({success, friends, done.Status()});
            if (callback)
                callback(success, friends, done.Status());
            if (success)
                FriendsUpdated.Raise(m_friends);
        });
}

} // namespace Quendle::Corvane
