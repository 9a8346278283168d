#pragma once
// The prewarmer profile of the scene object pool: three lists of sources, each with the
// number of idle instances its set should hold. Prewarm goes through the Poolable entries,
// then the component entries, then the plain scene objects, one entry after the other;
// entries with a count of 0 or without a live source are passed over. Sources are weak
// handles to scene objects (usually inactive originals kept for the pool). Main thread only.

#include "core/pools/AObjectPoolPrewarmerProfile.h"
#include "core/pools/Poolable.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Core {

class ObjectPoolPrewarmerProfile final : public AObjectPoolPrewarmerProfile {
public:
    template <typename T>
    struct PrewarmData {
        Engine::Handle<T> Source;
        unsigned int Count = 0;
    };
    using SceneObjectPrewarmData = PrewarmData<Engine::GameObject>;
    using ComponentPrewarmData = PrewarmData<Engine::Component>;
    using PoolablePrewarmData = PrewarmData<Poolable>;

    explicit ObjectPoolPrewarmerProfile(std::string name = "") : AObjectPoolPrewarmerProfile(std::move(name)) {}

    std::vector<SceneObjectPrewarmData> m_sceneObjectPrewarmData;
    std::vector<ComponentPrewarmData> m_componentPrewarmData;
    std::vector<PoolablePrewarmData> m_poolablePrewarmData;

    Engine::Task Prewarm(std::shared_ptr<ObjectPoolScope> scope, unsigned int fpsTarget) override;

private:
    static Engine::Task Run(std::shared_ptr<ObjectPoolPrewarmerProfile> self, std::shared_ptr<ObjectPoolScope> scope,
                            unsigned int fpsTarget);
};

} // namespace Quendle::Core
