#pragma once
// How a single-instance component comes to exist: bit flags read once per type.
//
// AllowAutomaticCreation: when none is found, a new scene object carrying one is created.
// AllowFindObjects: when none is registered, the active scene objects are searched.
// DontDestroyOnLoad: at registration the object becomes a root kept across scene loads.

#include <cstdint>

namespace Quendle::Core {

enum class CreationFlags : std::int32_t {
    None = 0,
    AllowAutomaticCreation = 1,
    AllowFindObjects = 2,
    DontDestroyOnLoad = 4,
};

constexpr CreationFlags operator|(CreationFlags a, CreationFlags b) noexcept
{
    return static_cast<CreationFlags>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

constexpr CreationFlags operator&(CreationFlags a, CreationFlags b) noexcept
{
    return static_cast<CreationFlags>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}

constexpr bool HasFlag(CreationFlags flags, CreationFlags flag) noexcept
{
    return (flags & flag) == flag && flag != CreationFlags::None;
}

} // namespace Quendle::Core
