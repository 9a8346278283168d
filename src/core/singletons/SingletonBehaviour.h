#pragma once
// Single-instance family with creation flags 5: created on first use as a new
// object named after the type and kept across scene loads; never placed in a scene.
// See BaseSingleton.h for the contract.

#include "core/singletons/BaseSingleton.h"

namespace Quendle::Core {

template <typename T>
class SingletonBehaviour : public BaseSingleton<T> {
public:
    static constexpr SingletonFlagsAttribute c_singletonFlagsAttribute{CreationFlags::AllowAutomaticCreation |
                                                                       CreationFlags::DontDestroyOnLoad};

protected:
    SingletonBehaviour() = default;
};

} // namespace Quendle::Core
