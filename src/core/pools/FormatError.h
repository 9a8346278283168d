#pragma once
// The one error composite formatting raises: a format text that does not parse, a format
// item naming an argument that was not given, or a format specifier the argument
// cannot take. Code that formats text coming from data catches it and falls back.

#include <stdexcept>
#include <string>

namespace Quendle::Core {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace Quendle::Core
