// The persisted hash dictionary against std::unordered_map: inserting, finding and
// removing 10,000 keys (integers and short strings). Read the pairs as ratios.

#include "core/collections/SerializableCollections/SerializableDictionary.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times insert, find and remove on two hash maps over the same 10,000 keys, once with integer keys
// and once with strings. The key list comes from a fixed seed, so both maps of a pair get
// identical keys in identical order. Small overloads chosen by map type hide the differing
// interfaces, which lets one benchmark template serve both maps.
constexpr int c_keys = 10000;

template <typename K>
std::vector<K> Keys()
{
    // The constant seed makes each call return the same list. Strings draw from a million numbers,
    // so among 10,000 draws about 50 repeats are expected, and a filled map then holds slightly
    // fewer than 10,000 entries.
    std::mt19937 random(11);
    std::vector<K> keys;
    for (int i = 0; i < c_keys; ++i) {
        if constexpr (std::is_same_v<K, int>)
            keys.push_back(static_cast<int>(random()));
        else
            keys.push_back("word" + std::to_string(random() % 1000000));
    }
    return keys;
}

template <typename K>
using Ours = SerializableCollections::SerializableDictionary<K, int>;
template <typename K>
using Theirs = std::unordered_map<K, int>;

template <typename K>
void Put(Ours<K>& map, const K& key, int value)
{
    map.Set(key, value);
}
template <typename K>
void Put(Theirs<K>& map, const K& key, int value)
{
    // Assignment through the index operator overwrites, so a repeated key keeps one entry with the
    // later value.
    map[key] = value;
}
template <typename K>
bool Has(const Ours<K>& map, const K& key)
{
    return map.Find(key) != nullptr;
}
template <typename K>
bool Has(const Theirs<K>& map, const K& key)
{
    return map.find(key) != map.end();
}
template <typename K>
void Drop(Ours<K>& map, const K& key)
{
    map.Remove(key);
}
template <typename K>
void Drop(Theirs<K>& map, const K& key)
{
    // Erasing an absent key does nothing, which happens for the second copy of a repeated key.
    map.erase(key);
}

template <typename Map, typename K>
void BM_Insert(benchmark::State& state)
{
    const std::vector<K> keys = Keys<K>();
    for (auto _ : state) {
        // The map is built and destroyed inside the timed loop, so growth from empty and the final
        // teardown both count.
        Map map;
        for (int i = 0; i < c_keys; ++i)
            Put(map, keys[static_cast<std::size_t>(i)], i);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * c_keys);
}

template <typename Map, typename K>
void BM_Find(benchmark::State& state)
{
    const std::vector<K> keys = Keys<K>();
    Map map;
    // Only even positions go in, 5,000 of the 10,000, so the lookups below are about half hits and
    // half misses.
    for (int i = 0; i < c_keys; i += 2)
        Put(map, keys[static_cast<std::size_t>(i)], i);
    for (auto _ : state) {
        int found = 0;
        for (const K& key : keys)
            found += Has(map, key) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * c_keys);
}

template <typename Map, typename K>
void BM_Remove(benchmark::State& state)
{
    const std::vector<K> keys = Keys<K>();
    Map full;
    for (int i = 0; i < c_keys; ++i)
        Put(full, keys[static_cast<std::size_t>(i)], i);
    for (auto _ : state) {
        state.PauseTiming();
        // Removal empties the map, so each iteration drains its own copy of the full one, made
        // while the timer is paused.
        Map map = full;
        state.ResumeTiming();
        for (const K& key : keys)
            Drop(map, key);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * c_keys);
}

BENCHMARK(BM_Insert<Ours<int>, int>)->Name("Insert/int/SerializableDictionary");
BENCHMARK(BM_Insert<Theirs<int>, int>)->Name("Insert/int/unordered_map");
BENCHMARK(BM_Find<Ours<int>, int>)->Name("Find/int/SerializableDictionary");
BENCHMARK(BM_Find<Theirs<int>, int>)->Name("Find/int/unordered_map");
BENCHMARK(BM_Remove<Ours<int>, int>)->Name("Remove/int/SerializableDictionary");
BENCHMARK(BM_Remove<Theirs<int>, int>)->Name("Remove/int/unordered_map");
BENCHMARK(BM_Insert<Ours<std::string>, std::string>)->Name("Insert/string/SerializableDictionary");
BENCHMARK(BM_Insert<Theirs<std::string>, std::string>)->Name("Insert/string/unordered_map");
BENCHMARK(BM_Find<Ours<std::string>, std::string>)->Name("Find/string/SerializableDictionary");
BENCHMARK(BM_Find<Theirs<std::string>, std::string>)->Name("Find/string/unordered_map");
BENCHMARK(BM_Remove<Ours<std::string>, std::string>)->Name("Remove/string/SerializableDictionary");
BENCHMARK(BM_Remove<Theirs<std::string>, std::string>)->Name("Remove/string/unordered_map");

} // namespace
