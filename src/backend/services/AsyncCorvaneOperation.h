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
//
// MultiPartAsyncCorvaneOperation is the same handle over several requests, in the order
// added: its Request is the first of them (none when there is none), and it is successful
// only when complete and no request of the list failed.

#include "backend/transport/Request.h"
#include "core/async/AsyncOperation.h"

#include <memory>
#include <utility>
#include <vector>

namespace Quendle::Corvane {

template <typename T>
class AsyncCorvaneOperation : public Core::Async::AsyncOperation<T> {
public:
    explicit AsyncCorvaneOperation(std::shared_ptr<const ::Quendle::Corvane::Request> request = nullptr)
        : m_corvaneRequest(std::move(request))
    {
    }

    virtual std::shared_ptr<const ::Quendle::Corvane::Request> Request() const { return m_corvaneRequest; }

    virtual bool IsSuccessful() const
    {
        return this->IsComplete() && (!m_corvaneRequest || m_corvaneRequest->IsSuccessful());
    }

    void Complete(T data) { this->CompleteWithData(std::move(data)); }

private:
    std::shared_ptr<const ::Quendle::Corvane::Request> m_corvaneRequest;
};

template <typename T>
class MultiPartAsyncCorvaneOperation : public AsyncCorvaneOperation<T> {
public:
    explicit MultiPartAsyncCorvaneOperation(std::shared_ptr<const ::Quendle::Corvane::Request> firstRequest)
    {
        m_requests.push_back(std::move(firstRequest));
    }

    void AddRequest(std::shared_ptr<const ::Quendle::Corvane::Request> request) { m_requests.push_back(std::move(request)); }
    const std::vector<std::shared_ptr<const ::Quendle::Corvane::Request>>& Requests() const { return m_requests; }

    std::shared_ptr<const ::Quendle::Corvane::Request> Request() const override
    {
        return m_requests.empty() ? nullptr : m_requests.front();
    }

    bool IsSuccessful() const override
    {
        for (const auto& request : m_requests) {
            if (request && !request->IsSuccessful())
                return false;
        }
        return this->IsComplete();
    }

private:
    std::vector<std::shared_ptr<const ::Quendle::Corvane::Request>> m_requests;
};

} // namespace Quendle::Corvane
