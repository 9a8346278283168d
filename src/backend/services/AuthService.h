#pragma once
// The versioned account service: creates accounts, logs in, upgrades and attaches login
// providers (guid, the social network, the games service), finds accounts by device and
// lists friends, answering typed account records. Paths are "/user/v1/{sub-path}".
//
// Every operation checks its arguments first; a failed check is logged on the backend
// category, sends nothing, returns no handle and never calls back. Otherwise it sends one
// signed request and returns its handle, which completes with the record (none when the
// request failed or the answer does not read) right before the callback gets (the
// request's success, the record). The service keeps its own current user, set only by a
// login or upgrade through it; that user also becomes the user service's current user
// (by reference, no event). Records read strictly: a missing required key or a value of
// the wrong kind fails the record. Credentials never appear in a record's text form.
// Registered as "Auth" "1.0". Main thread only.

#include "backend/login/User.h"
#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "core/json/JSONValue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services::Auth {

namespace Model {

struct AuthMethod {
    std::string Id;
    std::string AuthType;
    std::string Token;
    bool IsPrimaryMethod = false;

    static std::optional<AuthMethod> Create(const Core::JSONObject& tree);
    std::string ToString() const;
};

struct Account {
    std::optional<std::int32_t> Id;
    std::string Name;
    std::string Alias;
    std::optional<bool> HasApp;
    std::optional<AuthMethod> PrimaryAuthMethod;
    std::vector<AuthMethod> AuthMethods;

    static std::optional<Account> Create(const Core::JSONObject& tree);
    std::string ToString() const;
};

struct AuthResult {
    Model::Account Account;
    std::string SessionId;
    std::optional<std::chrono::sys_seconds> LastSeen;
    std::optional<std::chrono::sys_seconds> FirstSeen;
    std::optional<std::int32_t> SessionCount;

    bool IsAuthenticated() const { return !SessionId.empty(); }
    static std::optional<AuthResult> Create(const Core::JSONObject& tree);
    std::string ToString() const;
};

struct AttachResult {
    Model::Account Account;
    std::string AuthType;
    std::string ServiceId;
    std::string SessionId;

    static std::optional<AttachResult> Create(const Core::JSONObject& tree);
    std::string ToString() const;
};

} // namespace Model

class GuidFacebookParams {
public:
    GuidFacebookParams(std::string_view authType, std::string authToken, std::string platform);

    const std::optional<std::string>& AuthType() const { return m_authType; }
    // Takes "guid" or "facebook" only; any other value leaves the type as it was.
    void SetAuthType(std::string_view type);
    std::string AuthToken;
    std::string Platform;

private:
    std::optional<std::string> m_authType;
};

struct AppleGameCentreParams {
    std::string PublicKeyUrl;
    std::string AppBundleId;
    std::string PlayerId;
    std::uint64_t Timestamp = 0;
    std::string Salt;
    std::string Signature;
    std::string Platform;
};

class AuthService : public OnlineService {
public:
    class RequestNotVerified : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    template <typename T>
    using Callback = std::function<void(bool, const std::optional<T>&)>;
    template <typename T>
    using Operation = std::shared_ptr<AsyncCorvaneOperation<std::optional<T>>>;
    using AccountList = std::vector<Model::Account>;

    std::optional<std::string> ServiceURLName() const override { return "user"; }
    std::optional<std::string> ServiceVersionString() const override { return "v1"; }
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    const std::shared_ptr<User>& CurrentUser() const { return m_currentUser; }

    Operation<Model::Account> Create(std::string_view authToken, std::string_view authType,
                                     Callback<Model::Account> callback = {});
    Operation<Model::Account> Create(const AppleGameCentreParams& params, Callback<Model::Account> callback = {});
    Operation<Model::Account> Create(const GuidFacebookParams& params, Callback<Model::Account> callback = {});

    Operation<Model::AuthResult> Login(std::string_view authToken, std::string_view authType, std::string_view platform,
                                       Callback<Model::AuthResult> callback = {});
    Operation<Model::AuthResult> Login(const AppleGameCentreParams& params, Callback<Model::AuthResult> callback = {});
    Operation<Model::AuthResult> Login(const GuidFacebookParams& params, Callback<Model::AuthResult> callback = {});

    Operation<Model::AuthResult> Upgrade(std::string_view facebookToken, Callback<Model::AuthResult> callback = {});
    Operation<Model::AuthResult> Upgrade(const AppleGameCentreParams& params, Callback<Model::AuthResult> callback = {});

    Operation<Model::AttachResult> Attach(std::string_view authToken, std::string_view authType,
                                          Callback<Model::AttachResult> callback = {});
    Operation<Model::AttachResult> Attach(const AppleGameCentreParams& params, Callback<Model::AttachResult> callback = {});
    Operation<Model::AttachResult> Attach(const GuidFacebookParams& params, Callback<Model::AttachResult> callback = {});

    Operation<AccountList> FindUsers(std::string_view udidType, std::string_view udid, Callback<AccountList> callback = {});
    Operation<AccountList> Friends(Callback<AccountList> callback = {});

private:
    Operation<Model::Account> SendAccount(Core::JSONObject arguments, Callback<Model::Account> callback);
    Operation<Model::AuthResult> SendLogin(std::string_view subPath, bool withSession, Core::JSONObject arguments,
                                           Callback<Model::AuthResult> callback);
    Operation<Model::AttachResult> SendAttach(Core::JSONObject arguments, Callback<Model::AttachResult> callback);
    Operation<AccountList> SendList(std::string_view subPath, bool withSession, std::string listKey,
                                    Core::JSONObject arguments, Callback<AccountList> callback);

    std::shared_ptr<UserService> m_userService;
    std::shared_ptr<User> m_currentUser;
};

} // namespace Quendle::Corvane::Services::Auth
