/*
 * Carries one graph call from construction to the SDK: each constructor fills just one of the two
 * optional payloads, and Begin picks the SDK overload by which one is set.
 */
#include "online/social/FacebookAPIRequest.h"

#include "online/social/FacebookManager.h"

namespace Quendle::Social {

FacebookAPIRequest::FacebookAPIRequest(std::string endpoint, HttpMethod method, FacebookForm form, Callback onComplete)
    : FacebookRequest(RequestType::Graph, std::move(onComplete)),
      m_endpoint(std::move(endpoint)),
      m_httpMethod(method),
      m_formData(std::move(form))
{
}

FacebookAPIRequest::FacebookAPIRequest(std::string endpoint, HttpMethod method, FacebookFields fields,
                                       Callback onComplete)
    : FacebookRequest(RequestType::Graph, std::move(onComplete)),
      m_endpoint(std::move(endpoint)),
      m_httpMethod(method),
      m_dictionaryData(std::move(fields))
{
}

void FacebookAPIRequest::Begin(FacebookManager& manager)
{
    FacebookRequest::Begin(manager);
    // The test is whether a form was given, not whether it has fields, so an empty form still goes
    // out as a form call.
    if (m_formData)
        manager.Sdk().API(m_endpoint, m_httpMethod, CompleteWhenAnswered(), *m_formData);
    else
        manager.Sdk().API(m_endpoint, m_httpMethod, CompleteWhenAnswered(), m_dictionaryData.value_or(FacebookFields{}));
}

} // namespace Quendle::Social
