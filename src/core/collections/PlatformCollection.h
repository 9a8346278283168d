#pragma once
// Entries authored per platform; the running platform's entries are those of the first
// collection whose target is exactly the active platform (PlatformUtility). Filled from
// scene data; subsystems name their entry type in a subclass.

#include <vector>

#include "core/collections/SinglePlatformCollection.h"
#include "core/platform/PlatformUtility.h"

namespace Quendle::Core::Collections {

template <class SinglePlatformCollection_Type, class EntryType>
struct PlatformSpecificCollection {
    std::vector<SinglePlatformCollection_Type> AllPlatformCollections;

    // A copy of the matching entries; an empty list when no collection matches.
    std::vector<EntryType> GetCurrentPlatformEntries() const
    {
        const PlatformUtility::Platform active = PlatformUtility::GetActivePlatform();
        for (const SinglePlatformCollection_Type& collection : AllPlatformCollections) {
            if (collection.TargetPlatform == active) {
                return collection.CollectionElements;
            }
        }
        return {};
    }
};

} // namespace Quendle::Core::Collections
