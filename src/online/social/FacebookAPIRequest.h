#pragma once
// A graph call: an endpoint (a graph path, with an optional query), a method, and either a
// form (file and text fields) or a field dictionary. Begin makes the SDK's graph call; its
// answer completes the request. Main thread only.

#include "online/social/FacebookRequest.h"

#include <optional>
#include <string>

namespace Quendle::Social {

class FacebookAPIRequest final : public FacebookRequest {
public:
    static constexpr const char* c_versionString = "";

    FacebookAPIRequest(std::string endpoint, HttpMethod method, FacebookForm form, Callback onComplete);
    FacebookAPIRequest(std::string endpoint, HttpMethod method, FacebookFields fields, Callback onComplete);

    void Begin(FacebookManager& manager) override;

    const std::string& Endpoint() const { return m_endpoint; }
    HttpMethod Method() const { return m_httpMethod; }
    const std::optional<FacebookForm>& Form() const { return m_formData; }
    const std::optional<FacebookFields>& Fields() const { return m_dictionaryData; }

private:
    std::string m_endpoint;
    HttpMethod m_httpMethod;
    std::optional<FacebookForm> m_formData;
    std::optional<FacebookFields> m_dictionaryData;
};

} // namespace Quendle::Social
