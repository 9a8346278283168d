#pragma once
// One queued request of the social client: its kind, the SDK's answer once complete, and
// whether it failed. The kinds (FacebookAPIRequest, FacebookAppRequest, FacebookFeedRequest,
// FacebookPermissionsRequest) start their SDK call in Begin; Init and Login requests are
// plain FacebookRequests that the login machine completes.
//
// Complete and CompleteAsFailure finish a request once (later calls do nothing) and then
// call its callback with the request. A result with an error text, and every failure, mark
// the request errored with code 400, which reads as FacebookRequestError::BadRequest.
// Setting another code: a known one (400, 403, 1001) becomes the request error, any other
// of 400 and above reads as Unknown, lower ones only change the code. Requests are held by
// shared pointers in the manager's queue; the SDK's answers reach a request only while it
// lives. Main thread only.

#include "online/social/IFacebookSdk.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Quendle::Social {

class FacebookManager;

enum class FacebookRequestError : std::int32_t { BadRequest = 400, Forbidden = 403, Unknown = 1000, LoginInvalidated = 1001 };

class FacebookRequest : public std::enable_shared_from_this<FacebookRequest> {
public:
    enum class RequestType : std::int32_t { Init = 0, Login = 1, Graph = 2, Feed = 3, AppRequest = 4, Permissions = 5 };
    // Called with the completed request, or with none where a caller is answered at once.
    using Callback = std::function<void(FacebookRequest* request)>;

    FacebookRequest(RequestType type, Callback onComplete);
    virtual ~FacebookRequest() = default;
    FacebookRequest(const FacebookRequest&) = delete;
    FacebookRequest& operator=(const FacebookRequest&) = delete;

    // "[FacebookRequest: Type=..., IsComplete=..., Result=..., HasStarted=..., ErrorCode=...,
    // RequestError=..., IsErrored=...]"; the result's text form holds no answer text.
    virtual std::string ToString() const;
    // Marks the request started; the kinds then start their SDK call.
    virtual void Begin(FacebookManager& manager);

    void Complete(std::shared_ptr<const FacebookResult> result);
    void CompleteAsFailure();

    RequestType Type() const { return m_type; }
    bool IsComplete() const { return m_isComplete; }
    const std::shared_ptr<const FacebookResult>& Result() const { return m_result; }
    bool HasStarted() const { return m_hasStarted; }
    std::optional<FacebookRequestError> RequestError() const { return m_requestError; }
    bool IsErrored() const { return m_isErrored; }
    std::int32_t ErrorCode() const { return m_errorCode; }
    void SetErrorCode(std::int32_t value);

    static const char* TypeName(RequestType type);

protected:
    // An SDK callback that completes this request while it lives.
    FacebookResultCallback CompleteWhenAnswered();

private:
    Callback m_onCompleteCallback;
    std::int32_t m_errorCode = 0;
    RequestType m_type;
    bool m_isComplete = false;
    std::shared_ptr<const FacebookResult> m_result;
    bool m_hasStarted = false;
    std::optional<FacebookRequestError> m_requestError;
    bool m_isErrored = false;
};

} // namespace Quendle::Social
