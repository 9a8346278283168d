#pragma once
// How a service makes one backend call: the path, the user whose session it runs under,
// the two envelope flags and the arguments in wire order, handed to the connection.
//
// Start makes the request and the operation over it, sets the completion before anything
// is sent, then passes the request to the connection's ready gate, so the completion may
// run before Start returns. The completion receives the finished request and the
// operation; it holds the operation weakly, so a caller that dropped the handle only
// misses the handle's completion (callbacks and events still run). Without a connection
// the request completes at once as not ready. Main thread only.

#include "backend/login/User.h"
#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/transport/Request.h"
#include "core/json/JSONValue.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Quendle::Corvane {

class IRequestManager;

struct ServiceCall {
    std::string url;
    std::shared_ptr<const User> user;
    bool requiresSession = true;
    bool verifyMessage = true;
    Core::JSONObject arguments;

    std::shared_ptr<Request> MakeRequest() const;
    static void Send(IRequestManager* connection, const std::shared_ptr<Request>& request);

    // onDone(Request& finished, const std::shared_ptr<AsyncCorvaneOperation<T>>& operation or null)
    template <typename T, typename OnDone>
    std::shared_ptr<AsyncCorvaneOperation<T>> Start(IRequestManager* connection, OnDone onDone) const
    {
        std::shared_ptr<Request> request = MakeRequest();
        auto operation = std::make_shared<AsyncCorvaneOperation<T>>(request);
        std::weak_ptr<AsyncCorvaneOperation<T>> weak = operation;
        request->SetCompleteCallback([weak, onDone = std::move(onDone)](Request& finished) mutable {
            const std::shared_ptr<AsyncCorvaneOperation<T>> held = weak.lock();
            onDone(finished, held);
        });
        Send(connection, request);
        return operation;
    }
};

// Complete and carrying no backend error.
inline bool RequestSucceeded(const Request& request)
{
    return request.IsComplete() && (!request.Status() || request.Status()->CorvaneError == Error::None);
}

} // namespace Quendle::Corvane
