#pragma once
// Single-instance family with creation flags 0: must be placed in the scene and created before it is
// asked for; lives with its scene.
// See BaseSingleton.h for the contract.

#include "core/singletons/BaseSingleton.h"

namespace Quendle::Core {

template <typename T>
class SceneSingleton : public BaseSingleton<T> {
public:
    static constexpr SingletonFlagsAttribute c_singletonFlagsAttribute{CreationFlags::None};

protected:
    SceneSingleton() = default;
};

} // namespace Quendle::Core
