#pragma once
// Raised when an operation is not valid in the object's current state, such as a second
// construction of a lazily created single instance. A programming error.

#include <stdexcept>
#include <string>

namespace Quendle::Core {

class InvalidOperationError : public std::logic_error {
public:
    explicit InvalidOperationError(const std::string& message) : std::logic_error(message) {}
};

} // namespace Quendle::Core
