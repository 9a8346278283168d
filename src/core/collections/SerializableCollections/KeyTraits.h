#pragma once
// What the persisted hash collections need of their key and item types: the default hash
// (std::hash) cut to 31 bits, and whether a value is absent (a null pointer or an empty
// optional; plain values are never absent).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace SerializableCollections::detail {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <typename T>
struct IsSmartPointer : std::false_type {};
template <typename T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <typename T>
struct IsSmartPointer<std::unique_ptr<T>> : std::true_type {};

template <typename T>
constexpr bool CanBeAbsent = std::is_pointer_v<T> || IsOptional<T>::value || IsSmartPointer<T>::value;

template <typename T>
bool IsAbsent(const T& value)
{
    if constexpr (CanBeAbsent<T>)
        return !value;
    else
        return false;
}

// The type's default hash as a 32-bit signed value (0 for an absent value).
template <typename T>
std::int32_t DefaultHash(const T& value)
{
    if (IsAbsent(value))
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::hash<T>{}(value)));
}

// The hash as stored with an entry: sign bit cleared.
template <typename T>
std::int32_t EntryHash(const T& key)
{
    return DefaultHash(key) & 0x7FFFFFFF;
}

} // namespace SerializableCollections::detail
