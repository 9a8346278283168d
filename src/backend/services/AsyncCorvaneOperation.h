#pragma once
// The handle a backend call hands its caller: an awaitable operation over the request it
// made (or over none), completed by the service with its result right before the caller's
// callback runs.
//
// A task waits with `co_await *operation`, which checks once per frame and ends at once when
// the operation is already complete. IsSuccessful is true when the operation is complete and
// its request, if it has one, succeeded: a completed operation over a failed request is not
// successful, whatever its Data. Complete may be called again and overwrites Data. Shared by
// the service and the caller. Main thread only.

#include "backend/transport/Request.h"
#include "core/async/AsyncOperation.h"

#include <memory>
#include <utility>

namespace Quendle::Corvane {

template <typename T>
class AsyncCorvaneOperation : public Core::Async::AsyncOperation<T> {
public:
    explicit AsyncCorvaneOperation(std::shared_ptr<const ::Quendle::Corvane::Request> request = nullptr)
        : m_corvaneRequest(std::move(request))
    {
    }

    const std::shared_ptr<const ::Quendle::Corvane::Request>& Request() const { return m_corvaneRequest; }

    virtual bool IsSuccessful() const
    {
        return this->IsComplete() && (!m_corvaneRequest || m_corvaneRequest->IsSuccessful());
    }

    void Complete(T data) { this->CompleteWithData(std::move(data)); }

private:
    std::shared_ptr<const ::Quendle::Corvane::Request> m_corvaneRequest;
};

} // namespace Quendle::Corvane
