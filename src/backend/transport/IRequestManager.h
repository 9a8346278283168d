#pragma once
// The backend connection as game code sees it: whether it can send, and the language it
// asks answers in.
//
// IsReady is true once the connection is initialised and its handshake has made it ready.
// SetLanguageAcceptHeader stores the value as the connection's language header; every later
// request carries it as "Accept-Language", and an empty value removes the header. It has no
// result and never fails. Main thread only.

#include <string_view>

namespace Quendle::Corvane {

class IRequestManager {
public:
    virtual ~IRequestManager() = default;

    virtual bool IsReady() const = 0;
    virtual void SetLanguageAcceptHeader(std::string_view content) = 0;
};

} // namespace Quendle::Corvane
