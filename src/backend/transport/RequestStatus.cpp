#include "backend/transport/RequestStatus.h"

#include <utility>

namespace Quendle::Corvane {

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

} // namespace Quendle::Corvane
