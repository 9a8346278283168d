/*
 * Takes a request from its start to a single completion and gives its state as text. Begin only
 * sets a flag; the outcome comes in through Complete, directly or by the callback
 * CompleteWhenAnswered builds, or through CompleteAsFailure. Both finishing methods settle the
 * state first and run the callback last, and both leave the mapping from error code to named error
 * to SetErrorCode.
 */
#include "online/social/FacebookRequest.h"

#include "online/social/FacebookManager.h"

namespace Quendle::Social {

namespace {

const char* Flag(bool value) { return value ? "True" : "False"; }

const char* ErrorName(std::optional<FacebookRequestError> error)
{
    if (!error)
        return "";
    switch (*error) {
    case FacebookRequestError::BadRequest:
        return "BadRequest";
    case FacebookRequestError::Forbidden:
        return "Forbidden";
    case FacebookRequestError::Unknown:
        return "Unknown";
    case FacebookRequestError::LoginInvalidated:
        return "LoginInvalidated";
    }
    return "";
}

} // namespace

std::string FacebookResult::ToString() const
{
    return "[FacebookResult: Error=" + Error + ", Cancelled=" + Flag(Cancelled) +
           ", Bytes=" + std::to_string(RawResult.size()) + "]";
}

void FacebookForm::AddBinaryData(std::string field, std::vector<std::uint8_t> bytes, std::string fileName,
                                 std::string mimeType)
{
    // The braces fill File in member order, where the bytes come last, not second as in the
    // parameters.
    files.push_back(File{std::move(field), std::move(fileName), std::move(mimeType), std::move(bytes)});
}

void FacebookForm::AddField(std::string field, std::string value)
{
    fields.emplace_back(std::move(field), std::move(value));
}

FacebookRequest::FacebookRequest(RequestType type, Callback onComplete)
    : m_onCompleteCallback(std::move(onComplete)), m_type(type)
{
}

const char* FacebookRequest::TypeName(RequestType type)
{
    switch (type) {
    case RequestType::Init:
        return "Init";
    case RequestType::Login:
        return "Login";
    case RequestType::Graph:
        return "Graph";
    case RequestType::Feed:
        return "Feed";
    case RequestType::AppRequest:
        return "AppRequest";
    case RequestType::Permissions:
        return "Permissions";
    }
    return "Init";
}

std::string FacebookRequest::ToString() const
{
    return std::string("[FacebookRequest: Type=") + TypeName(m_type) + ", IsComplete=" + Flag(m_isComplete) +
           ", Result=" + (m_result ? m_result->ToString() : std::string()) + ", HasStarted=" + Flag(m_hasStarted) +
           ", ErrorCode=" + std::to_string(m_errorCode) + ", RequestError=" + ErrorName(m_requestError) +
           ", IsErrored=" + Flag(m_isErrored) + "]";
}

void FacebookRequest::Begin(FacebookManager&)
{
    m_hasStarted = true;
}

void FacebookRequest::Complete(std::shared_ptr<const FacebookResult> result)
{
    // The first outcome wins: a late answer can neither replace the result nor run the callback
    // twice.
    if (m_isComplete)
        return;
    m_result = std::move(result);
    m_isComplete = true;
    if (m_result && m_result->HasError()) {
        m_isErrored = true;
        SetErrorCode(static_cast<std::int32_t>(FacebookRequestError::BadRequest));
    }
    // Runs last, so the callback sees the final result and error state; a further Complete from
    // inside it returns at once.
    if (m_onCompleteCallback)
        m_onCompleteCallback(this);
}

void FacebookRequest::CompleteAsFailure()
{
    if (m_isComplete)
        return;
    m_isComplete = true;
    m_result.reset();
    m_isErrored = true;
    SetErrorCode(static_cast<std::int32_t>(FacebookRequestError::BadRequest));
    if (m_onCompleteCallback)
        m_onCompleteCallback(this);
}

void FacebookRequest::SetErrorCode(std::int32_t value)
{
    m_errorCode = value;
    // For example, 403 becomes Forbidden, while 500 stays 500 as the code but reads as Unknown, as
    // does 1000. A 200 changes only the code, so an error set earlier stays.
    switch (value) {
    case 400:
    case 403:
    case 1001:
        m_requestError = static_cast<FacebookRequestError>(value);
        m_isErrored = true;
        return;
    default:
        if (value >= 400) {
            m_requestError = FacebookRequestError::Unknown;
            m_isErrored = true;
        }
    }
}

FacebookResultCallback FacebookRequest::CompleteWhenAnswered()
{
    // Held weakly, so a waiting SDK callback doesn't keep the request alive. The pointer is empty
    // unless a shared pointer already owns the request, so this can't be called from a
    // constructor.
    std::weak_ptr<FacebookRequest> self = weak_from_this();
    return [self](std::shared_ptr<const FacebookResult> result) {
        if (const std::shared_ptr<FacebookRequest> request = self.lock())
            request->Complete(std::move(result));
    };
}

} // namespace Quendle::Social
