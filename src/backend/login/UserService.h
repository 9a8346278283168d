#pragma once
// The backend account service: creates accounts, logs in, upgrades or attaches a login
// provider, changes the alias, fetches the friends, and holds the current user and friends.
//
// Every operation makes one signed request to a fixed path and returns its operation;
// within one completion the operation completes first, then the callback runs, then the
// event is raised. A login (or upgrade) succeeds only when the answer holds "login" with a
// "user" that loads with a primary provider and a text "session_id"; anything else leaves
// the current user and friends as they were. Creation never changes the current user.
// Nothing is persisted here. Registered as "User" "1.0". Main thread only.

#include "backend/login/User.h"
#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "backend/transport/RequestStatus.h"
#include "engine/core/Event.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class UserService : public OnlineService {
public:
    using UserPtr = std::shared_ptr<User>;
    struct UserOpCompleted {
        bool Success = false;
        UserPtr User;
        std::optional<::Quendle::Corvane::RequestStatus> RequestStatus;
    };
    struct UserListOpCompleted {
        bool Success = false;
        std::vector<UserPtr> Users;
        std::optional<::Quendle::Corvane::RequestStatus> RequestStatus;
    };
    using UserServiceCallback = std::function<void(bool, UserPtr, const std::optional<::Quendle::Corvane::RequestStatus>&)>;
    using UserServiceListCallback =
        std::function<void(bool, const std::vector<UserPtr>&, const std::optional<::Quendle::Corvane::RequestStatus>&)>;
    using UserOperation = std::shared_ptr<AsyncCorvaneOperation<UserOpCompleted>>;
    using UserListOperation = std::shared_ptr<AsyncCorvaneOperation<UserListOpCompleted>>;

    static constexpr std::string_view c_platform = "android";

    const UserPtr& CurrentUser() const { return m_currentUser; }
    // Replaces the reference only: no friends fetch, no event.
    void SetCurrentUserReference(UserPtr user) { m_currentUser = std::move(user); }
    const std::vector<UserPtr>& CurrentUserFriends() const { return m_friends; }
    bool IsCurrentUserAuthenticated() const { return m_currentUser && m_currentUser->IsAuthenticated(); }

    // Makes the user current, empties the friends and starts one friends fetch.
    void SetCurrentUser(UserPtr user);
    // No current user, no friends; raises LoginChanged(null).
    void Logout();

    UserOperation CreateAnonymousUser(UserServiceCallback callback = {});
    UserOperation CreateAuthenticatedUser(UserServiceCallback callback, std::string_view authType, std::string_view authToken);
    UserOperation Login(UserServiceCallback callback, std::string_view authType, std::string_view authToken);
    UserOperation UpgradeUser(UserServiceCallback callback, std::string_view authType, std::string_view authToken);
    UserOperation AttachService(UserServiceCallback callback, std::string_view authType, std::string_view authToken);
    UserOperation ChangeCurrentUserAlias(std::string_view alias, UserServiceCallback callback = {});
    UserListOperation UpdateCurrentFriends(UserServiceListCallback callback = {});

    Engine::Event<UserPtr> LoginChanged;
    Engine::Event<UserPtr> UserModified;
    Engine::Event<const std::vector<UserPtr>&> FriendsUpdated;

private:
    enum class LoginEvent { LoginChanged, UserModified };

    UserOperation SendCreate(UserServiceCallback callback, Core::JSONObject login);
    UserOperation SendLogin(std::string url, bool withSession, Core::JSONObject login, UserServiceCallback callback,
                            LoginEvent event);

    UserPtr m_currentUser;
    std::vector<UserPtr> m_friends;
    // Lets completions that outlive the service do nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

} // namespace Quendle::Corvane
