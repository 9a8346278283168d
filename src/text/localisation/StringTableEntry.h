#pragma once
// One translated text of a string set: the key widgets ask for and the text shown for it.
// A small copyable value.

#include <string>
#include <utility>

namespace Quendle::Localisation {

class StringTableEntry {
public:
    StringTableEntry(std::string k, std::string v) : Key(std::move(k)), Value(std::move(v)) {}
    StringTableEntry(const StringTableEntry& other) = default;
    StringTableEntry& operator=(const StringTableEntry& other) = default;
    StringTableEntry(StringTableEntry&& other) noexcept = default;
    StringTableEntry& operator=(StringTableEntry&& other) noexcept = default;

    std::string Key;
    std::string Value;
};

} // namespace Quendle::Localisation
