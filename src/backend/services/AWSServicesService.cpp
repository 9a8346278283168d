/*
 * Asks the backend for cloud credentials on behalf of the user that UserService holds. Start must
 * run first, as it looks up that service; LoginToCognito then checks the user, sends the request
 * and has CreateFromDataTree turn the answer into details or nothing. The completion captures only
 * the callback, so it does not depend on this object staying alive.
 */
#include "backend/services/AWSServicesService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"

#include <utility>

namespace Quendle::Corvane::Services {

std::optional<AWSServicesService::CognitoAuthDetails> AWSServicesService::CognitoAuthDetails::CreateFromDataTree(
    const Core::JSONObject* tree)
{
    if (tree == nullptr)
        return std::nullopt;
    // The identity and the token sit inside "aws_creds", the role beside it at the top level. All
    // three must be texts, or there are no details at all.
    const Core::JSONObject* credentials = AnswerReader::Object(*tree, "aws_creds");
    const auto identity = credentials != nullptr ? AnswerReader::Text(*credentials, "IdentityId") : std::nullopt;
    const auto token = credentials != nullptr ? AnswerReader::Text(*credentials, "Token") : std::nullopt;
    const auto role = AnswerReader::Text(*tree, "aws_role_arn");
    if (!identity || !token || !role)
        return std::nullopt;
    return CognitoAuthDetails{*identity, *token, *role};
}

std::string AWSServicesService::CognitoAuthDetails::ToString() const
{
    return "[CognitoAuthDetails: IdentityID=" + IdentityID + ", RoleARN=" + RoleARN + "]";
}

void AWSServicesService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

AWSServicesService::LoginOperation AWSServicesService::LoginToCognito(LoginCallback callback)
{
    // m_userService is null when Start was given no manager, so it is tested before use.
    if (!m_userService || !m_userService->IsCurrentUserAuthenticated())
        return nullptr;
    const ServiceCall call{"/aws/login", m_userService->CurrentUser(), true, true, {}};
    return call.Start<std::optional<CognitoAuthDetails>>(
        m_requestManager, [callback = std::move(callback)](Request& done, const LoginOperation& operation) {
            std::optional<CognitoAuthDetails> details;
            // CreateFromDataTree accepts a null tree, so an empty body ends as no details.
            if (RequestSucceeded(done))
                details = CognitoAuthDetails::CreateFromDataTree(done.ResponseData() ? &*done.ResponseData() : nullptr);
            if (operation != nullptr)
                operation->Complete(details);
            if (callback)
                callback(details, done.Status());
        });
}

} // namespace Quendle::Corvane::Services
