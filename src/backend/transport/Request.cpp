#include "backend/transport/Request.h"

#include <utility>

namespace Quendle::Corvane {

Request::Request(std::string url, CompleteCallback onComplete)
    : m_url(std::move(url)), m_onCompleteCallback(std::move(onComplete))
{
}

bool Request::IsSuccessful() const
{
    return m_isComplete && (!m_status || m_status->CorvaneError == Error::None);
}

void Request::Complete(std::optional<RequestStatus> status, std::optional<Core::JSONObject> response)
{
    if (m_isComplete)
        return;
    m_status = std::move(status);
    m_responseData = std::move(response);
    m_isComplete = true;
    if (m_onCompleteCallback)
        m_onCompleteCallback(*this);
}

} // namespace Quendle::Corvane
