// Builds a persisted hash dictionary and lookup state from arbitrary bytes and restores it.
// A state the check accepts must then work: every lookup, insert, removal, trim and
// enumeration stays inside the arrays (the sanitizers watch) and ends, and the counts agree
// with what enumeration sees. A refused state must leave the collection as it was.

#include "core/collections/SerializableCollections/SerializableDictionary.h"
#include "core/collections/SerializableCollections/SerializableLookup.h"
#include "engine/core/Console.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A cursor over the input that cannot run out: past the end it yields zeros, so a short or empty
// input still fills a whole state.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    std::uint8_t Next() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Mostly small values around the table's range, sometimes anything.
    std::int32_t Link(std::int32_t capacity)
    {
        const std::uint8_t b = Next();
        // 0xFF is the way out to any 32-bit value, built from the next four bytes, highest first:
        // FF 00 00 01 00 gives 256. Shifting as unsigned avoids overflowing a signed value.
        if (b == 0xFF) {
            std::int32_t raw = 0;
            for (int i = 0; i < 4; ++i)
                raw = static_cast<std::int32_t>((static_cast<std::uint32_t>(raw) << 8) | Next());
            return raw;
        }
        // Gives -2 to capacity + 1, so links fall just outside the table on both sides as well as
        // inside it. With capacity 5, byte 8 gives 8 % 9 - 2 = 6. Capacity stays below 24, so the
        // divisor fits a byte and is never zero.
        return static_cast<std::int32_t>(b % static_cast<std::uint8_t>(capacity + 4)) - 2;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Serves both collections. The order of the reads is the input's layout, so changing it gives
// saved inputs another meaning.
template <typename State>
void Fill(State& state, Bytes& bytes, bool freeList)
{
    const std::int32_t capacity = bytes.Next() % 24;
    const auto n = static_cast<std::size_t>(capacity);
    state.buckets.resize(n);
    state.entriesHashCode.resize(n);
    state.entriesNext.resize(n);
    state.entriesKey.resize(n);
    state.entriesValue.resize(n);
    // Now and then one array is cut short.
    if (bytes.Next() == 7 && n > 0)
        state.entriesValue.resize(n - 1);
    state.count = bytes.Link(capacity);
    for (std::size_t i = 0; i < n; ++i) {
        state.buckets[i] = bytes.Link(capacity);
        state.entriesNext[i] = bytes.Link(capacity);
        state.entriesKey[i] = bytes.Next();
        // A zero byte gives -1; otherwise the hash is the key itself, 0 to 255.
        state.entriesHashCode[i] = bytes.Next() == 0 ? -1 : state.entriesKey[i];
        // The value array may be one shorter than the rest; its missing last element is skipped,
        // and no byte is read for it.
        if (i < state.entriesValue.size())
            state.entriesValue[i] = bytes.Next();
    }
    // Checked at compile time, so a state without these fields still builds. With freeList false
    // they keep their initial values.
    if constexpr (requires { state.freeCount; }) {
        if (freeList) {
            state.freeCount = bytes.Link(capacity);
            state.freeList = bytes.Link(capacity);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        return true;
    }();
    (void)s_silenced;

    Bytes bytes(data, size);
    using Dictionary = SerializableCollections::SerializableDictionary<int, int>;
    Dictionary::State state;
    Fill(state, bytes, true);
    Dictionary dictionary;
    // Filled keys are single bytes, so 1000 cannot come from the state: finding it alone, with its
    // value, after a refusal shows that nothing was replaced.
    dictionary.Add(1000, 1);
    if (!dictionary.Restore(state)) {
        if (dictionary.Count() != 1 || dictionary.Get(1000) != 1)
            std::abort();
    } else {
        // Covers every byte value and a few keys on either side that Fill cannot produce.
        for (int key = -2; key < 260; ++key)
            static_cast<void>(dictionary.ContainsKey(key));
        // Changes the restored table through its own links before it is counted. Once the input
        // runs out, each round sets key 0.
        for (int round = 0; round < 8; ++round) {
            const int key = bytes.Next();
            if (bytes.Next() % 2 == 0)
                dictionary.Set(key, round);
            else
                dictionary.Remove(key);
        }
        int seen = 0;
        for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
            ++seen;
        if (seen != dictionary.Count())
            std::abort();
        // Trimming must leave exactly as many slots as entries, with no rounding up.
        dictionary.TrimExcess();
        if (dictionary.Capacity() != dictionary.Count())
            std::abort();
    }

    using Lookup = SerializableCollections::SerializableLookup<int, int>;
    Lookup::State lookupState;
    // Reads on from where the dictionary part stopped, which is 16 bytes later when that state was
    // accepted, because of the eight rounds.
    Fill(lookupState, bytes, false);
    Lookup lookup;
    if (lookup.Restore(lookupState)) {
        // Count is compared with the elements summed over all groupings, not with the number of
        // groupings.
        int elements = 0;
        for (const auto& grouping : lookup.Groupings())
            elements += grouping.Elements().Count();
        if (elements != lookup.Count())
            std::abort();
        lookup.Add(static_cast<int>(bytes.Next()), 1);
        lookup.TrimExcess();
    }
    return 0;
}
