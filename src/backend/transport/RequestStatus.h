#pragma once
// The outcome of one backend request: the HTTP status (-1 when no HTTP answer was
// involved), the backend error (None on success) and a human-readable description.
//
// Built from an error and a status, an HTTP status of 400 or more that comes with no backend
// error counts as HTTPUnhandled. Built from the server's error object, "code" is read as a
// 32-bit integer (any JSON number converts, halves to even; text never counts; a value
// outside 32 bits is a failed read) and kept when it is a value of Error, else Unknown; a
// missing or unreadable code is Unknown too; "message" is the description (empty when absent
// or not text); the HTTP rule does not apply there. A small value type.

#include "backend/transport/Error.h"
#include "core/json/JSONValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Quendle::Corvane {

class RequestStatus {
public:
    static constexpr std::string_view s_headerSplit = " ";

    RequestStatus(Error error, std::string description, std::int64_t httpStatusCode);
    // A failure of the transport or of HTTP: Unknown.
    RequestStatus(std::string description, std::int64_t httpStatusCode);
    // The server's error object.
    RequestStatus(const Core::JSONObject& errorData, std::int64_t httpStatusCode);
    virtual ~RequestStatus() = default;
    RequestStatus(const RequestStatus&) = default;
    RequestStatus& operator=(const RequestStatus&) = default;

    // A status line such as "HTTP/1.1 404 Not Found": with two parts or more, the second
    // (read as a decimal integer, 0 when it does not read) becomes the HTTP status.
    void SetStatusFromHeader(std::string_view header);

    // "[RequestStatus: HttpStatusCode=..., CorvaneError=<name or number>, Description=...]"
    virtual std::string ToString() const;

    std::int64_t HttpStatusCode;
    Error CorvaneError;
    std::string Description;
};

} // namespace Quendle::Corvane
