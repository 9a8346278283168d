#include "backend/services/ServiceCall.h"

#include "backend/transport/IRequestManager.h"
#include "backend/transport/RequestStatus.h"

namespace Quendle::Corvane {

std::shared_ptr<Request> ServiceCall::MakeRequest() const { return std::make_shared<Request>(url); }

namespace {

ServiceCall::Sender& TestSender()
{
    static ServiceCall::Sender s_sender;
    return s_sender;
}

} // namespace

void ServiceCall::SetSender(Sender sender) { TestSender() = std::move(sender); }

void ServiceCall::Send(IRequestManager* connection, const std::shared_ptr<Request>& request) const
{
    if (TestSender()) {
        TestSender()(*this, request);
        return;
    }
    // The connection on this build has no sender yet: every call meets a closed gate.
    (void)connection;
    request->Complete(RequestStatus(Error::ServiceUnavailable, "SERVER NOT READY!", -1), std::nullopt);
}

} // namespace Quendle::Corvane
