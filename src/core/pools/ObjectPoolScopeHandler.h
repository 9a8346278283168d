#pragma once
// Holds a pool scope open while it is enabled: enabling pushes m_scopeID (with m_profile)
// on the scene's ObjectPoolManager, which must already exist, and prewarms the scope when
// m_autoPrewarm is set and the profile is present; disabling pops it again. The prewarm
// runs as a task of this component. Main thread only.

#include "core/pools/AObjectPoolPrewarmerProfile.h"
#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <memory>

namespace Quendle::Core {

class ObjectPoolScopeHandler final : public Engine::Component {
    ENGINE_COMPONENT(ObjectPoolScopeHandler, "Quendle.Core.ObjectPoolScopeHandler")

public:
    ObjectPoolScopeHandler() = default;

    static void BindMembers(Engine::TypeBinder<ObjectPoolScopeHandler>& binder);

    // Scene data, read when the handler is enabled.
    void SetScopeID(int scopeID) noexcept { m_scopeID = scopeID; }
    int ScopeID() const noexcept { return m_scopeID; }
    void SetProfile(std::shared_ptr<AObjectPoolPrewarmerProfile> profile) { m_profile = std::move(profile); }
    void SetAutoPrewarm(bool autoPrewarm) noexcept { m_autoPrewarm = autoPrewarm; }
    void SetTargetPrewarmRateLimitFPS(unsigned int fps) noexcept { m_targetPrewarmRateLimitFPS = static_cast<int>(fps); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_scopeID = -1;
    std::shared_ptr<AObjectPoolPrewarmerProfile> m_profile;
    bool m_autoPrewarm = false;
    // 0 (or less) means no budget.
    int m_targetPrewarmRateLimitFPS = 0;
};

} // namespace Quendle::Core
