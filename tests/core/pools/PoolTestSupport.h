/*
 * Common ground for the pool tests: PoolTest puts a manager on an object, and time moves only when
 * a test asks for it. Row and Marker bind their authored fields, so tests can see whether these
 * reach a copy, and Row also records what its hooks observe. Log output is captured and searched
 * by fragment.
 */
#pragma once
// A scene with an ObjectPoolManager on a virtual clock, and small pooled components.

#include "core/logging/ConsoleLogger.h"
#include "core/pools/ObjectPoolManager.h"
#include "core/pools/Poolable.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/MethodRegistry.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Core::PoolTests {

// A pooled row that notes its spawns and despawns and whether it was active then.
class Row final : public Poolable {
    ENGINE_COMPONENT(Row, "Tests.Pool.Row")

public:
    static void BindMembers(Engine::TypeBinder<Row>& binder)
    {
        // This function hides the one in Poolable, so the base fields have to be bound by an
        // explicit call.
        Poolable::BindMembers(binder);
        binder.Field("m_label", &Row::m_label);
    }

    std::string m_label;
    int spawns = 0;
    int despawns = 0;
    // Both flags start as true, so a false shows that the hook ran and found the object inactive.
    bool activeAtSpawn = true;
    bool activeAtDespawn = true;

protected:
    void OnSpawn() override
    {
        ++spawns;
        activeAtSpawn = gameObject().activeSelf();
    }
    void OnDespawn() override
    {
        ++despawns;
        activeAtDespawn = gameObject().activeSelf();
    }
};

// A plain component with authored state that copies must carry.
class Marker final : public Engine::Component {
    ENGINE_COMPONENT(Marker, "Tests.Pool.Marker")

public:
    static void BindMembers(Engine::TypeBinder<Marker>& binder) { binder.Field("m_value", &Marker::m_value); }
    int m_value = 0;
};

class PoolTest : public ::testing::Test {
protected:
    PoolTest()
    {
        Logging::ConsoleLogger::SetLocalTimeSource([] { return Logging::ConsoleLogger::LocalTime{9, 0, 0, 0}; });
        m_managerObject = &Engine::GameObject::Create("Pool");
        m_manager = &m_managerObject->AddComponent<ObjectPoolManager>();
    }
    ~PoolTest() override { Logging::ConsoleLogger::SetLocalTimeSource({}); }

    void Frame(double seconds = 0.1)
    {
        // The clock moves first, so the step that follows already sees the new time.
        m_clock->Advance(seconds);
        m_runtime.Step();
    }

    // Matches part of a line, and lines stay captured, so a message from earlier in the same test
    // counts too.
    bool Logged(const std::string& part) const
    {
        const auto lines = m_console.Texts();
        return std::any_of(lines.begin(), lines.end(), [&part](const std::string& line) {
            return line.find(part) != std::string::npos;
        });
    }

    // The clock is declared before the runtime because the runtime is initialised from it.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    Engine::ConsoleCapture m_console;
    Engine::GameObject* m_managerObject = nullptr;
    ObjectPoolManager* m_manager = nullptr;
};

} // namespace Quendle::Core::PoolTests
