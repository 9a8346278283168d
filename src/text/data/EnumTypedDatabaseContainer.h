#pragma once
// A data container holding exactly one row of type T per value of the enumeration U, whose
// c_valueCount values run 0, 1, 2 ... without gaps. At construction every slot is empty;
// a subclass's Load() fills the slots. A key outside the enumeration raises
// std::out_of_range; an unfilled slot reads as an empty pointer. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "text/data/DatabaseContainer.h"

namespace Data {

template <class T, class U, std::size_t c_valueCount>
    requires std::is_enum_v<U>
class EnumTypedDatabaseContainer : public DatabaseContainer {
public:
    EnumTypedDatabaseContainer() : m_data(c_valueCount) {}

    std::vector<std::shared_ptr<T>>& Data() { return m_data; }
    const std::vector<std::shared_ptr<T>>& Data() const { return m_data; }
    std::int32_t Count() const { return static_cast<std::int32_t>(m_data.size()); }

    const std::shared_ptr<T>& operator[](U key) const
    {
        const auto index = static_cast<std::int64_t>(key);
        if (index < 0 || index >= Count()) {
            throw std::out_of_range("EnumTypedDatabaseContainer: key outside the enumeration");
        }
        return m_data[static_cast<std::size_t>(index)];
    }

private:
    std::vector<std::shared_ptr<T>> m_data;
};

} // namespace Data
