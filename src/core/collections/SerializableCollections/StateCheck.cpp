/*
 * Proves a table's arrays sound by walking them once, each bucket's chain first and then the free
 * list. Both walks mark slots in one shared table and add to one tally, which must equal the entry
 * count at the end. The size and range tests come first because the walks index with those values.
 */
#include "core/collections/SerializableCollections/StateCheck.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"

namespace SerializableCollections::detail {

bool CheckChains(const std::vector<std::int32_t>& buckets, std::int32_t count, const std::vector<std::int32_t>& hashes,
                 const std::vector<std::int32_t>& next, std::int32_t freeCount, std::int32_t freeList, bool hasFreeList,
                 std::string& fault)
{
    const std::size_t capacity = buckets.size();
    if (hashes.size() != capacity || next.size() != capacity) {
        fault = "array lengths differ";
        return false;
    }
    if (count < 0 || static_cast<std::size_t>(count) > capacity) {
        fault = "entry count out of range";
        return false;
    }
    if (!hasFreeList && (freeCount != 0 || freeList != -1)) {
        fault = "free list in a table without one";
        return false;
    }
    // The head is -1 exactly when nothing is freed: freeCount 0 with freeList 2 fails, and so does
    // freeCount 1 with freeList -1.
    if (freeCount < 0 || freeCount > count || freeList < -1 || freeList >= count || (freeCount == 0) != (freeList == -1)) {
        fault = "free list out of range";
        return false;
    }
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    std::int32_t reached = 0;
    for (std::size_t bucket = 0; bucket < capacity; ++bucket) {
        std::int32_t i = buckets[bucket];
        while (i != -1) {
            if (i < 0 || i >= count) {
                fault = "chain link out of range";
                return false;
            }
            const auto slot = static_cast<std::size_t>(i);
            // This mark is what ends the walk: a step either takes a new slot or fails, so links
            // 0, 1, 0 stop at the third.
            if (seen[slot]) {
                fault = "entry reached twice (a cycle or shared chain)";
                return false;
            }
            // The sign test goes first because a negative hash would convert to a huge unsigned
            // value. With capacity 7, hash 10 belongs to bucket 3.
            if (hashes[slot] < 0 || static_cast<std::size_t>(hashes[slot]) % capacity != bucket) {
                fault = "entry on the chain of another bucket";
                return false;
            }
            seen[slot] = true;
            ++reached;
            i = next[slot];
        }
    }
    std::int32_t i = freeList;
    for (std::int32_t step = 0; step < freeCount; ++step) {
        if (i < 0 || i >= count) {
            fault = "free list link out of range";
            return false;
        }
        const auto slot = static_cast<std::size_t>(i);
        if (seen[slot] || hashes[slot] != -1) {
            fault = "free list holds a live or repeated entry";
            return false;
        }
        seen[slot] = true;
        ++reached;
        i = next[slot];
    }
    if (freeCount > 0 && i != -1) {
        fault = "free list longer than its count";
        return false;
    }
    // No slot is counted twice, so a tally of 2 for count 3 means one slot was missed.
    if (reached != count) {
        fault = "entries on no chain";
        return false;
    }
    return true;
}

void ReportDamage(std::string_view collection, std::string_view fault)
{
    Quendle::Core::Logging::Log::Error(Quendle::Core::LogID::CORE(), "Refusing a damaged {0} state: {1}", collection, fault);
}

} // namespace SerializableCollections::detail
