#pragma once
// Shared fixture for the engine tests: a runtime on a virtual clock, and probe
// components that write every hook they receive into one journal.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace EngineTests {

inline std::vector<std::string>& Journal()
{
    static std::vector<std::string> s_journal;
    return s_journal;
}

inline void Note(std::string entry)
{
    Journal().push_back(std::move(entry));
}

// Records "<object>.<Hook>" for every hook; Order sets its execution order.
template <int Order>
class OrderedProbe : public Engine::Component {
    ENGINE_COMPONENT(OrderedProbe, "Tests.OrderedProbe")

public:
    static constexpr int c_executionOrder = Order;

protected:
    void Awake() override { Note(gameObject().name() + ".Awake"); }
    void OnEnable() override { Note(gameObject().name() + ".OnEnable"); }
    void Start() override { Note(gameObject().name() + ".Start"); }
    void Update() override { Note(gameObject().name() + ".Update"); }
    void FixedUpdate() override { Note(gameObject().name() + ".FixedUpdate"); }
    void LateUpdate() override { Note(gameObject().name() + ".LateUpdate"); }
    void OnDisable() override { Note(gameObject().name() + ".OnDisable"); }
    void OnDestroy() override { Note(gameObject().name() + ".OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(gameObject().name() + ".Pause:" + (paused ? "1" : "0")); }
    void OnApplicationFocus(bool focused) override { Note(gameObject().name() + ".Focus:" + (focused ? "1" : "0")); }
    void OnApplicationQuit() override { Note(gameObject().name() + ".Quit"); }
};

using Probe = OrderedProbe<0>;

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { Journal().clear(); }

    // One frame after `seconds` of virtual time.
    void Frame(double seconds = 0.25)
    {
        m_clock->Advance(seconds);
        m_runtime->Step();
    }

    // The journal entries that contain `part`, in order.
    static std::vector<std::string> Entries(const std::string& part)
    {
        std::vector<std::string> found;
        for (const std::string& entry : Journal()) {
            if (entry.find(part) != std::string::npos)
                found.push_back(entry);
        }
        return found;
    }

    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    std::unique_ptr<Engine::Runtime> m_runtime = std::make_unique<Engine::Runtime>(m_clock);
};

} // namespace EngineTests
