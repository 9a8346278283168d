/*
 * Builds the outcome of a request from a local error, a server error object or an HTTP status
 * line, and writes it as text for the log. The rule that turns a bare HTTP failure into an error
 * is applied both on construction and when a status line is read.
 */
#include "backend/transport/RequestStatus.h"

#include "backend/services/Helpers.h"

#include <charconv>
#include <utility>
#include <vector>

namespace Quendle::Corvane {

// A 404 with None becomes HTTPUnhandled, while a 404 with a specific error keeps that error.
RequestStatus::RequestStatus(Error error, std::string description, std::int64_t httpStatusCode)
    : HttpStatusCode(httpStatusCode),
      CorvaneError(httpStatusCode >= 400 && error == Error::None ? Error::HTTPUnhandled : error),
      Description(std::move(description))
{
}

RequestStatus::RequestStatus(std::string description, std::int64_t httpStatusCode)
    : RequestStatus(Error::Unknown, std::move(description), httpStatusCode)
{
}

RequestStatus::RequestStatus(const Core::JSONObject& errorData, std::int64_t httpStatusCode)
    : HttpStatusCode(httpStatusCode), CorvaneError(Error::Unknown)
{
    std::int32_t code = 0;
    // The range check comes before the cast, so a number that Error does not define leaves Unknown
    // in place.
    if (Helpers::TryGetNumericValue<std::int32_t>(errorData, "code", 0, code) && IsErrorValue(code))
        CorvaneError = static_cast<Error>(code);
    Helpers::TryGetTypedValue<std::string>(errorData, "message", std::string(), Description);
}

void RequestStatus::SetStatusFromHeader(std::string_view header)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // The bound includes the size itself, so a header ending in a blank gives an empty last part;
    // two blanks in a row likewise give an empty part between them.
    while (start <= header.size()) {
        const std::size_t blank = header.find(s_headerSplit, start);
        const std::size_t end = blank == std::string_view::npos ? header.size() : blank;
        parts.push_back(header.substr(start, end - start));
        if (blank == std::string_view::npos)
            break;
        start = blank + 1;
    }
    if (parts.size() < 2)
        return;
    std::int64_t code = 0;
    const std::string_view text = parts[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    // The whole part must be digits: "404x" stops early and counts as 0, as does an empty part.
    if (error != std::errc() || end != text.data() + text.size())
        code = 0;
    HttpStatusCode = code;
    if (HttpStatusCode >= 400 && CorvaneError == Error::None)
        CorvaneError = Error::HTTPUnhandled;
}

std::string RequestStatus::ToString() const
{
    const std::string_view name = ErrorName(CorvaneError);
    // Error values without a name are written as their number.
    const std::string error = name.empty() ? std::to_string(static_cast<std::int32_t>(CorvaneError)) : std::string(name);
    return "[RequestStatus: HttpStatusCode=" + std::to_string(HttpStatusCode) + ", CorvaneError=" + error +
           ", Description=" + Description + "]";
}

} // namespace Quendle::Corvane
