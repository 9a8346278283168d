#pragma once
// Cloud identity: AWSServicesService trades the backend session for cloud-identity
// credentials ("/aws/login"): an identity id, a token and a role.
//
// The call needs an authenticated current user; without one it sends nothing, never
// calls back and answers null. The operation completes with the credentials (none on
// failure or a malformed answer) right before the callback gets them with the request's
// status. The token is a credential: it never appears in a text form or a log line.
// Registered as "AWSServices" "1.0". Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "backend/transport/RequestStatus.h"
#include "core/json/JSONValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services {

class AWSServicesService : public OnlineService {
public:
    struct CognitoAuthDetails {
        std::string IdentityID;
        std::string Token;
        std::string RoleARN;

        static std::optional<CognitoAuthDetails> CreateFromDataTree(const Core::JSONObject* tree);
        std::string ToString() const;
    };
    using LoginCallback =
        std::function<void(const std::optional<CognitoAuthDetails>&, const std::optional<::Quendle::Corvane::RequestStatus>&)>;
    using LoginOperation = std::shared_ptr<AsyncCorvaneOperation<std::optional<CognitoAuthDetails>>>;

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;
    LoginOperation LoginToCognito(LoginCallback callback = {});

private:
    std::shared_ptr<UserService> m_userService;
};

} // namespace Quendle::Corvane::Services
