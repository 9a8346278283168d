#pragma once
// An older data asset listing per-category logging records, kept as data only.

#include <vector>

#include "core/logging/Category.h"

namespace Quendle::Core {

struct DebugCategories {
    std::vector<Category> categories;
};

} // namespace Quendle::Core
