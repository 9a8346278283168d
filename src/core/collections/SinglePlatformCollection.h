#pragma once
// The entries authored for one target platform. Filled from scene data.

#include <vector>

#include "core/platform/PlatformUtility.h"

namespace Quendle::Core::Collections {

template <class EntryType>
struct SinglePlatformCollection {
    PlatformUtility::Platform TargetPlatform = PlatformUtility::Platform::Unknown;
    std::vector<EntryType> CollectionElements;
};

} // namespace Quendle::Core::Collections
