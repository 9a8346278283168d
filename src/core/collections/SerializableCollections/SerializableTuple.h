#pragma once
// Persisted records of two to four items with item-wise equality, a multiply-by-33 hash
// and a parenthesised text form: SerializableTuple<int, std::string> and so on. Plain
// values, fixed by their constructors. Items that can be absent (pointers, optionals) hash
// as 0 and show as nothing.

#include "core/collections/SerializableCollections/KeyTraits.h"
#include "core/pools/FormatArg.h"
#include "core/pools/StringUtils.h"

#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <utility>

namespace SerializableCollections {

template <typename... T>
    requires(sizeof...(T) >= 2 && sizeof...(T) <= 4)
class SerializableTuple {
public:
    SerializableTuple() = default;
    explicit SerializableTuple(T... items) : m_items(std::move(items)...) {}

    const auto& Item1() const noexcept { return std::get<0>(m_items); }
    const auto& Item2() const noexcept { return std::get<1>(m_items); }
    const auto& Item3() const noexcept
        requires(sizeof...(T) >= 3)
    {
        return std::get<2>(m_items);
    }
    const auto& Item4() const noexcept
        requires(sizeof...(T) >= 4)
    {
        return std::get<3>(m_items);
    }

    // Item by item from the first, stopping at the first difference.
    bool Equals(const SerializableTuple& other) const { return m_items == other.m_items; }
    friend bool operator==(const SerializableTuple& a, const SerializableTuple& b) { return a.Equals(b); }

    // (h1 x 33) ^ h2; then x 33 ^ h3; with four items the first pair's value is multiplied
    // by 33 once: ((h1 x 33 ^ h2) x 33) ^ (h3 x 33) ^ h4. 32-bit wrapping arithmetic.
    std::int32_t GetHashCode() const
    {
        const auto h = [this]<std::size_t I>() {
            return static_cast<std::uint32_t>(detail::DefaultHash(std::get<I>(m_items)));
        };
        std::uint32_t combined = (h.template operator()<0>() * 33u) ^ h.template operator()<1>();
        if constexpr (sizeof...(T) == 3)
            combined = (combined * 33u) ^ h.template operator()<2>();
        if constexpr (sizeof...(T) == 4)
            combined = (combined * 33u) ^ (h.template operator()<2>() * 33u) ^ h.template operator()<3>();
        return static_cast<std::int32_t>(combined);
    }

    // "(1, 2)", "(1, 2, 3)", "(1, 2, 3, 4)".
    std::string ToString() const
    {
        static constexpr const char* c_formats[] = {"", "", "({0}, {1})", "({0}, {1}, {2})", "({0}, {1}, {2}, {3})"};
        return std::apply(
            [](const auto&... items) {
                const Quendle::Core::FormatArg args[] = {Arg(items)...};
                return Quendle::Core::StringUtils::Format(c_formats[sizeof...(T)], std::span<const Quendle::Core::FormatArg>(args));
            },
            m_items);
    }

private:
    template <typename V>
    static Quendle::Core::FormatArg Arg(const V& item)
    {
        if constexpr (detail::CanBeAbsent<V>) {
            if (!item)
                return Quendle::Core::FormatArg(nullptr);
            return Quendle::Core::FormatArg(*item);
        } else {
            return Quendle::Core::FormatArg(item);
        }
    }

    std::tuple<T...> m_items;
};

} // namespace SerializableCollections

template <typename... T>
struct std::hash<SerializableCollections::SerializableTuple<T...>> {
    std::size_t operator()(const SerializableCollections::SerializableTuple<T...>& tuple) const
    {
        return static_cast<std::uint32_t>(tuple.GetHashCode());
    }
};
