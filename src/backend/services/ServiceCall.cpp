/*
 * Turns a ServiceCall into a Request and passes it to the connection, or fails it on the spot when
 * there is none.
 */
#include "backend/services/ServiceCall.h"

#include "backend/transport/IRequestManager.h"
#include "backend/transport/RequestStatus.h"

namespace Quendle::Corvane {

std::shared_ptr<Request> ServiceCall::MakeRequest() const
{
    auto request = std::make_shared<Request>(url, user);
    request->SetRequiresSession(requiresSession);
    request->SetVerifyMessage(verifyMessage);
    for (const auto& [key, value] : arguments)
        request->SetArgument(key, value);
    return request;
}

void ServiceCall::Send(IRequestManager* connection, const std::shared_ptr<Request>& request)
{
    if (connection == nullptr) {
        // Completing the request instead of dropping it lets the callback set by Start still
        // report a result.
        request->Complete(RequestStatus(Error::ServiceUnavailable, "SERVER NOT READY!", -1), std::nullopt);
        return;
    }
    connection->SendRequest(request);
}

} // namespace Quendle::Corvane
