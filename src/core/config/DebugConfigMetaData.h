#pragma once
// Descriptive markers for the debug settings editor (debug builds only).
//
// ConfigMetaData names the screen and group under which a settings type's fields appear;
// a type hands it out through DebugConfigurable::DebugMetaData. ConfigValueMetaData is one
// alternative value offered for a field (a label and the text to store); a field may carry
// several. Small value types.

#ifndef NDEBUG

#include <string>
#include <utility>

namespace Quendle::Core::Settings {

class ConfigMetaData {
public:
    ConfigMetaData(std::string name, std::string group) : Name(std::move(name)), Group(std::move(group)) {}

    std::string Name;
    std::string Group;
};

class ConfigValueMetaData {
public:
    ConfigValueMetaData(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}

    std::string Name;
    std::string Value;
};

} // namespace Quendle::Core::Settings

#endif
