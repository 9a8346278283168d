#pragma once
// Raised when code reaches a single-instance service in a way the service does not allow
// (missing creation flags, several instances, a scene-only service asked for too early).
// A programming error: nothing in the system catches it.

#include <stdexcept>
#include <string>

namespace Quendle::Core {

class AccessViolationError : public std::logic_error {
public:
    explicit AccessViolationError(const std::string& message) : std::logic_error(message) {}
};

} // namespace Quendle::Core
