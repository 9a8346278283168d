#pragma once
// One row of a game string file: the text shown for a key and its free grouping label.
// A plain copyable value.

#include <string>
#include <utility>

namespace Data {

class StringTableEntry {
public:
    StringTableEntry(std::string new_value, std::string new_category)
        : Value(std::move(new_value))
        , Category(std::move(new_category))
    {
    }

    std::string Value;
    std::string Category;
};

} // namespace Data
