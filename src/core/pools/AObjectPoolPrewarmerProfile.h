#pragma once
// A prewarmer profile: what a pool scope fills ahead of use. A profile serves one live
// scope at a time; ActiveScopeID is that scope's id, ObjectPoolScope::InvalidScopeID (-2)
// while no scope holds it. Profiles are shared (std::shared_ptr) so that a running prewarm
// keeps its profile alive. Main thread only.

#include "engine/core/Task.h"

#include <memory>
#include <string>
#include <utility>

namespace Quendle::Core {

class ObjectPoolScope;

class AObjectPoolPrewarmerProfile : public std::enable_shared_from_this<AObjectPoolPrewarmerProfile> {
public:
    static constexpr int c_noScope = -2;

    explicit AObjectPoolPrewarmerProfile(std::string name = "") : m_name(std::move(name)) {}
    virtual ~AObjectPoolPrewarmerProfile() = default;
    AObjectPoolPrewarmerProfile(const AObjectPoolPrewarmerProfile&) = delete;
    AObjectPoolPrewarmerProfile& operator=(const AObjectPoolPrewarmerProfile&) = delete;

    // Names the profile in log lines.
    const std::string& Name() const noexcept { return m_name; }
    int ActiveScopeID = c_noScope;

    // A new routine that prewarms `scope`; nothing runs until it is started.
    virtual Engine::Task Prewarm(std::shared_ptr<ObjectPoolScope> scope, unsigned int fpsTarget) = 0;

private:
    std::string m_name;
};

// Profiles appear in log arguments by name.
inline const std::string& ToString(const AObjectPoolPrewarmerProfile& profile)
{
    return profile.Name();
}

} // namespace Quendle::Core
