#pragma once
// The soundness check of a persisted hash table's arrays, shared by the dictionary and the
// lookup: the walks a restored table will make must stay inside its arrays and end.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace SerializableCollections::detail {

// True when `count` is in range, every bucket's chain visits live entries (hash >= 0, of
// that bucket) inside slots 0 to count - 1 without a cycle, the free list (when the table
// has one) links exactly freeCount freed entries (hash -1), and every slot below count lies
// on exactly one chain or on the free list. Otherwise false, with `fault` saying what.
bool CheckChains(const std::vector<std::int32_t>& buckets, std::int32_t count, const std::vector<std::int32_t>& hashes,
                 const std::vector<std::int32_t>& next, std::int32_t freeCount, std::int32_t freeList, bool hasFreeList,
                 std::string& fault);

// The log line of a refused restore.
void ReportDamage(std::string_view collection, std::string_view fault);

} // namespace SerializableCollections::detail
