#pragma once
// One call to the backend: the path it is posted to, the arguments that make up its message
// (in the order of their first SetArgument; setting a key again replaces its value in
// place), the two envelope flags, the user whose session it runs under, the completion
// callback, its send timing and retry state, and, once finished, its status and response.
//
// A request completes exactly once: the first Complete stands (status, response, end time,
// callback); later ones change nothing and call nothing. It is successful when complete and
// its status is absent or None. Writing RetryAttemptsMade = n also sets RetryTimer: 1 s for
// n = 0, 2 s for n = 1, -1 (no further send) above. StartTime and EndTime are seconds of
// real time since start-up (Engine::Time::realtimeSinceStartup), the most negative float
// until set. The request refers to its user (shared), reading its session id at each send.
// Shared by its creator, the operation that may wrap it and the transport. Main thread
// only; not copyable.

#include "backend/transport/RequestStatus.h"
#include "core/json/JSONValue.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace Quendle::Corvane {

class User;

class Request {
public:
    using CompleteCallback = std::function<void(Request&)>;

    static constexpr float MAX_BACKOFF = 8.0f;
    static constexpr std::int32_t MAX_RETRY_ATTEMPTS = 3;
    static constexpr float c_unsetTime = std::numeric_limits<float>::lowest();

    explicit Request(std::string url, CompleteCallback onComplete = {});
    Request(std::string url, std::shared_ptr<const Corvane::User> user, CompleteCallback onComplete = {});
    virtual ~Request() = default;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    const std::string& URL() const { return m_url; }
    void SetURL(std::string url) { m_url = std::move(url); }

    bool VerifyMessage() const { return m_verifyMessage; }
    void SetVerifyMessage(bool verify) { m_verifyMessage = verify; }
    bool RequiresSession() const { return m_requiresSession; }
    void SetRequiresSession(bool required) { m_requiresSession = required; }

    std::int32_t RetryAttemptsMade() const { return m_retryAttemptsMade; }
    void SetRetryAttemptsMade(std::int32_t attempts);
    float RetryTimer() const { return m_retryTimer; }
    void SetRetryTimer(float seconds) { m_retryTimer = seconds; }

    const std::shared_ptr<const Corvane::User>& User() const { return m_user; }
    void SetUser(std::shared_ptr<const Corvane::User> user) { m_user = std::move(user); }

    const Core::JSONObject& RequestData() const { return m_requestData; }
    void SetArgument(std::string key, Core::JSONValue value) { m_requestData.Set(std::move(key), std::move(value)); }

    void SetCompleteCallback(CompleteCallback onComplete) { m_onCompleteCallback = std::move(onComplete); }

    float StartTime() const { return m_startTime; }
    void SetStartTime(float seconds) { m_startTime = seconds; }
    float EndTime() const { return m_endTime; }
    // StartTime := now.
    void Begin();

    bool IsComplete() const { return m_isComplete; }
    const std::optional<RequestStatus>& Status() const { return m_status; }
    const std::optional<Core::JSONObject>& ResponseData() const { return m_responseData; }
    bool IsSuccessful() const;

    // EndTime - StartTime once complete; now - StartTime while in flight; 0 when never sent.
    float RunTime() const;

    // Finishes the request unless it already is; logs "Final request: ..." when asked.
    void Complete(std::optional<RequestStatus> status, std::optional<Core::JSONObject> response,
                  bool logStatus = false);

    virtual std::string ToString() const;

private:
    bool m_verifyMessage = true;
    bool m_requiresSession = true;
    std::int32_t m_retryAttemptsMade = 0;
    CompleteCallback m_onCompleteCallback;
    Core::JSONObject m_requestData;
    std::optional<Core::JSONObject> m_responseData;
    float m_retryTimer = 1.0f;
    std::string m_url;
    std::optional<RequestStatus> m_status;
    bool m_isComplete = false;
    std::shared_ptr<const Corvane::User> m_user;
    float m_startTime = c_unsetTime;
    float m_endTime = c_unsetTime;
};

} // namespace Quendle::Corvane
