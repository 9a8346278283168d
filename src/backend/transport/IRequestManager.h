#pragma once
// The backend connection as services and game code see it.
//
// IsReady tells whether requests can go out now. SendRequest hands a request over; it is
// completed exactly once, later (inside the per-frame sweep) or at once (a connection that
// is not ready completes it before SendRequest returns), never by the sender.
// RequestTimeout is the time-out of one send, in seconds. UpdateRequests advances the
// requests in flight (the transport's sweep; the connection manager runs its own sweep in
// its frame step). SetLanguageAcceptHeader stores the value as the "Accept-Language" header
// of every later request; an empty value removes it. Nothing here fails or throws. Main
// thread only.

#include <memory>
#include <string_view>

namespace Quendle::Corvane {

class Request;

class IRequestManager {
public:
    virtual ~IRequestManager() = default;

    virtual bool IsReady() const = 0;
    virtual float RequestTimeout() const = 0;
    virtual void SetRequestTimeout(float seconds) = 0;
    virtual void SendRequest(std::shared_ptr<Request> request) = 0;
    virtual void UpdateRequests() = 0;
    virtual void SetLanguageAcceptHeader(std::string_view content) = 0;
};

} // namespace Quendle::Corvane
