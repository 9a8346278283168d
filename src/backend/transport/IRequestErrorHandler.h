#pragma once
// Where finished requests go to have their failures handled: handlers registered by backend
// error code or by HTTP status.
//
// HandleRequestError is a callable handler with identity: copies of one handler are equal,
// two handlers made separately never are, so a handler can be removed with the value that
// added it. Adding the same handler twice makes it run twice; removing takes out the first
// equal entry. Main thread only.

#include "backend/transport/Error.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Quendle::Corvane {

class Request;

class HandleRequestError {
public:
    HandleRequestError() = default;
    template <typename F>
        requires(!std::same_as<std::decay_t<F>, HandleRequestError> && std::invocable<F&, Request&>)
    HandleRequestError(F handler)
        : m_target(std::make_shared<const std::function<void(Request&)>>(std::move(handler)))
    {
    }

    void operator()(Request& request) const
    {
        if (m_target && *m_target)
            (*m_target)(request);
    }
    explicit operator bool() const { return m_target && *m_target; }
    friend bool operator==(const HandleRequestError&, const HandleRequestError&) = default;

private:
    std::shared_ptr<const std::function<void(Request&)>> m_target;
};

class IRequestErrorHandler {
public:
    virtual ~IRequestErrorHandler() = default;

    virtual void HandleErrors(Request& request) = 0;
    virtual void AddErrorHandler(Error error, HandleRequestError handler) = 0;
    virtual void AddErrorHandler(std::int64_t httpStatusCode, HandleRequestError handler) = 0;
    virtual void RemoveErrorHandler(Error error, const HandleRequestError& handler) = 0;
    virtual void RemoveErrorHandler(std::int64_t httpStatusCode, const HandleRequestError& handler) = 0;
};

} // namespace Quendle::Corvane
