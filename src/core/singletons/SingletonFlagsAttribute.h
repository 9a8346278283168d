#pragma once
// The creation flags attached to a single-instance type.
//
// A type carries them as a static member
//     static constexpr SingletonFlagsAttribute c_singletonFlagsAttribute{CreationFlags::...};
// The family bases declare one each; ordinary name lookup finds a concrete type's own
// member first and its bases' otherwise, so a concrete type may override its family's.
// FindSingletonFlags<T>() is empty for a type that has none anywhere in its hierarchy.

#include "core/singletons/CreationFlags.h"

#include <optional>

namespace Quendle::Core {

class SingletonFlagsAttribute {
public:
    constexpr explicit SingletonFlagsAttribute(CreationFlags creationProperties) noexcept
        : m_creationProperties(creationProperties)
    {
    }

    constexpr CreationFlags CreationProperties() const noexcept { return m_creationProperties; }

private:
    CreationFlags m_creationProperties;
};

template <typename T>
constexpr std::optional<SingletonFlagsAttribute> FindSingletonFlags() noexcept
{
    if constexpr (requires { T::c_singletonFlagsAttribute.CreationProperties(); })
        return SingletonFlagsAttribute(T::c_singletonFlagsAttribute);
    else
        return std::nullopt;
}

} // namespace Quendle::Core
