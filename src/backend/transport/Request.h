#pragma once
// One call to the backend, as far as its outcome: the path it is posted to, whether it has
// completed, its status and decoded response, and the callback run at completion.
//
// A request completes exactly once: the first Complete stands, later ones change nothing
// and call nothing. It is successful when complete and its status is absent or None.
// Shared by its creator, the operation that may wrap it and the transport. Main thread
// only; not copyable.

#include "backend/transport/RequestStatus.h"
#include "core/json/JSONValue.h"

#include <functional>
#include <optional>
#include <string>

namespace Quendle::Corvane {

class Request {
public:
    using CompleteCallback = std::function<void(Request&)>;

    explicit Request(std::string url, CompleteCallback onComplete = {});
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    const std::string& URL() const { return m_url; }
    bool IsComplete() const { return m_isComplete; }
    const std::optional<RequestStatus>& Status() const { return m_status; }
    const std::optional<Core::JSONObject>& ResponseData() const { return m_responseData; }
    bool IsSuccessful() const;

    void SetCompleteCallback(CompleteCallback onComplete) { m_onCompleteCallback = std::move(onComplete); }
    void Complete(std::optional<RequestStatus> status, std::optional<Core::JSONObject> response);

private:
    std::string m_url;
    CompleteCallback m_onCompleteCallback;
    std::optional<RequestStatus> m_status;
    std::optional<Core::JSONObject> m_responseData;
    bool m_isComplete = false;
};

} // namespace Quendle::Corvane
