#pragma once
// A data container whose rows are objects of type T, filled by a subclass's Load(). Row
// access is bounds-checked: an index outside [0, Count()) and GetRandom() on an empty table
// raise std::out_of_range. Main thread only.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "engine/core/Random.h"
#include "text/data/DatabaseContainer.h"

namespace Data {

template <class T>
class TypedDatabaseContainer : public DatabaseContainer {
public:
    std::vector<T>& Data() { return m_data; }
    const std::vector<T>& Data() const { return m_data; }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_data.size()); }

    const T& operator[](int index) const
    {
        if (index < 0 || index >= Count()) {
            throw std::out_of_range("TypedDatabaseContainer: index outside the table");
        }
        return m_data[static_cast<std::size_t>(index)];
    }

    // A row at a uniformly random index, drawn from the game's shared random source.
    const T& GetRandom() const
    {
        if (m_data.empty()) {
            throw std::out_of_range("TypedDatabaseContainer: GetRandom on an empty table");
        }
        return (*this)[Engine::Random::Range(0, Count())];
    }

private:
    std::vector<T> m_data;
};

} // namespace Data
