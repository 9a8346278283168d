#pragma once
// An older per-category logging record, kept as data only: nothing reads it.

#include <string>

namespace Quendle::Core {

struct Category {
    std::string name;
    std::string color = "#000000ff";
    bool log = true;
};

} // namespace Quendle::Core
