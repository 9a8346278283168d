#pragma once
// The outcome of one backend request: the HTTP status (-1 when no HTTP answer was
// involved), the backend error (None on success) and a human-readable description. An
// HTTP status of 400 or more that comes with no backend error counts as HTTPUnhandled.
// A small value type.

#include "backend/transport/Error.h"

#include <cstdint>
#include <string>

namespace Quendle::Corvane {

class RequestStatus {
public:
    RequestStatus(Error error, std::string description, std::int64_t httpStatusCode);
    // A failure of the transport or of HTTP: Unknown.
    RequestStatus(std::string description, std::int64_t httpStatusCode);

    std::int64_t HttpStatusCode;
    Error CorvaneError;
    std::string Description;
};

} // namespace Quendle::Corvane
