#pragma once
// Single-instance family with creation flags 7: looked for among the active
// scene objects on first use, created when absent, and kept across scene loads.
// See BaseSingleton.h for the contract.

#include "core/singletons/BaseSingleton.h"

namespace Quendle::Core {

template <typename T>
class Singleton : public BaseSingleton<T> {
public:
    static constexpr SingletonFlagsAttribute c_singletonFlagsAttribute{
        CreationFlags::AllowAutomaticCreation | CreationFlags::AllowFindObjects | CreationFlags::DontDestroyOnLoad};

protected:
    Singleton() = default;
};

} // namespace Quendle::Core
