#pragma once
// A read-only sparse array indexed by 32-bit integers, stored as runs of consecutive
// indices ("spans") over one compact item array.
//
// It is filled through a PopulatorScope: items are added in increasing index order and
// published into the array when the scope is disposed (or destroyed), replacing what it
// held. Lookup finds the span by halving. A missing index throws std::out_of_range from
// the indexer; TryGetValue gives false and the default value. Not thread-safe while a
// populator publishes; concurrent reads of a published array are fine.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Quendle::Core::Collections {

struct StaticCompactArraySpan {
    std::int32_t Start = 0;
    std::int32_t Count = 0;
    std::int32_t BufferIndex = 0;

    friend bool operator==(const StaticCompactArraySpan&, const StaticCompactArraySpan&) = default;
};

template <class T>
class StaticCompactGapArray {
public:
    class PopulatorScope {
    public:
        explicit PopulatorScope(StaticCompactGapArray& array) : m_staticCompactGapArray(&array) {}
        ~PopulatorScope() { Dispose(); }
        PopulatorScope(const PopulatorScope&) = delete;
        PopulatorScope& operator=(const PopulatorScope&) = delete;

        // Indices must come in increasing order. Adding after Dispose is a programming error
        // (std::logic_error).
        void AddItem(std::int32_t index, T item)
        {
            if (m_staticCompactGapArray == nullptr) {
                throw std::logic_error("StaticCompactGapArray: the populator was already disposed");
            }
            m_tmpItemList.push_back(std::move(item));
            if (m_validIndexStart > 0 && index == m_validIndexStart) {
                ++m_tmpCompactArraySpans.back().Count;
            } else {
                m_tmpCompactArraySpans.push_back({index, 1, static_cast<std::int32_t>(m_tmpItemList.size() - 1)});
            }
            m_validIndexStart = std::int64_t{index} + 1;
        }

        // Publishes the spans and items into the array; later calls do nothing.
        void Dispose()
        {
            if (m_staticCompactGapArray != nullptr) {
                m_staticCompactGapArray->m_arraySpans = std::move(m_tmpCompactArraySpans);
                m_staticCompactGapArray->m_array = std::move(m_tmpItemList);
                m_staticCompactGapArray = nullptr;
            }
        }

    private:
        StaticCompactGapArray* m_staticCompactGapArray;
        std::vector<StaticCompactArraySpan> m_tmpCompactArraySpans;
        std::vector<T> m_tmpItemList;
        // The index that would continue the last span; 64-bit so the last int index cannot overflow it.
        std::int64_t m_validIndexStart = 0;
    };

    StaticCompactGapArray() = default;

    PopulatorScope GetPopulatorScope() { return PopulatorScope(*this); }

    const T& operator[](std::int32_t index) const
    {
        const T* item = Find(index);
        if (item == nullptr) {
            throw std::out_of_range("StaticCompactGapArray: index " + std::to_string(index) + " holds no item");
        }
        return *item;
    }

    bool TryGetValue(std::int32_t index, T& item) const
    {
        const T* found = Find(index);
        item = found != nullptr ? *found : T{};
        return found != nullptr;
    }

    std::span<const StaticCompactArraySpan> Spans() const { return m_arraySpans; }

private:
    const T* Find(std::int32_t index) const
    {
        if (m_arraySpans.empty()) {
            return nullptr;
        }
        std::size_t lo = 0;
        std::size_t hi = m_arraySpans.size() - 1;
        while (lo != hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (index < m_arraySpans[mid].Start) {
                hi = mid - 1;
            } else {
                lo = mid;
            }
        }
        const StaticCompactArraySpan& span = m_arraySpans[lo];
        // An index before the first span lands on span 0 too; it holds no item.
        if (index < span.Start || std::int64_t{index} >= std::int64_t{span.Start} + span.Count) {
            return nullptr;
        }
        return &m_array[static_cast<std::size_t>(index - span.Start + span.BufferIndex)];
    }

    std::vector<StaticCompactArraySpan> m_arraySpans;
    std::vector<T> m_array;
};

} // namespace Quendle::Core::Collections
