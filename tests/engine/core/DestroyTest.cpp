/*
 * Checks the two ways to destroy objects and components: Destroy hides the target at once but runs
 * its hooks and frees it at the end of the frame, while DestroyImmediate does both on the spot.
 * The tests watch three things together: lookups and handles for visibility, the shared journal
 * for hooks, and a live-instance counter for memory. Journal entries from setup are cleared where
 * only the destruction hooks matter.
 */
#include "EngineTestSupport.h"

#include "engine/core/Handle.h"

#include <gmock/gmock.h>

namespace EngineTests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts live instances so the tests can see when memory is freed.
class Counted : public Engine::Component {
    ENGINE_COMPONENT(Counted, "Tests.Counted")

public:
    Counted() { ++s_alive; }
    ~Counted() override { --s_alive; }
    // Shared by all tests in the process and compared with absolute values, so each test must end
    // with its instances freed.
    static inline int s_alive = 0;
};

// Destroys its target during its own Update.
class Destroyer : public Engine::Component {
    ENGINE_COMPONENT(Destroyer, "Tests.Destroyer")

public:
    // Runs ahead of Probe, whose order is 0, so the target is gone before its own Update is due.
    static constexpr int c_executionOrder = -1;
    Engine::Handle<Engine::GameObject> target;

protected:
    void Update() override
    {
        // The handle turns false once its target is destroyed, so a later Update does not destroy
        // it twice.
        if (target)
            Engine::Destroy(*target);
    }
};

using DestroyTest = EngineTest;

TEST_F(DestroyTest, DestroyDetachesAtOnceAndFreesAtTheEndOfTheFrame)
{
    Engine::GameObject& parent = Engine::GameObject::Create("parent");
    Engine::GameObject& child = Engine::GameObject::Create("child", &parent);
    child.SetTag("marked");
    child.AddComponent<Probe>();
    child.AddComponent<Counted>();
    Engine::Handle<Engine::GameObject> childHandle(child);
    Engine::Handle<Probe> probeHandle(child.GetComponent<Probe>());
    // Lets the probe start, so that only destruction can add entries after the clear.
    Frame();
    Journal().clear();

    Engine::Destroy(child);
    EXPECT_EQ(parent.ChildCount(), 0u);
    EXPECT_EQ(parent.Find("child"), nullptr);
    EXPECT_EQ(Engine::GameObject::FindObjectByName("child"), nullptr);
    EXPECT_THAT(Engine::GameObject::FindGameObjectsWithTag("marked"), IsEmpty());
    EXPECT_THAT(Engine::GameObject::FindObjectsOfType<Probe>(true), IsEmpty());
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(probeHandle);
    // Already unreachable through lookups and handles, yet the memory is still held and no hook
    // has run.
    EXPECT_EQ(Counted::s_alive, 1);
    EXPECT_THAT(Journal(), IsEmpty());

    Frame();
    EXPECT_THAT(Journal(), ElementsAre("child.OnDisable", "child.OnDestroy"));
    EXPECT_EQ(Counted::s_alive, 0);
}

TEST_F(DestroyTest, ObjectDestroyedDuringUpdateGetsNoLaterHooksThatFrame)
{
    Engine::GameObject& victim = Engine::GameObject::Create("victim");
    victim.AddComponent<Probe>();
    Engine::GameObject::Create("killer").AddComponent<Destroyer>().target = victim;
    // Start runs before the Update pass in which the killer strikes. The victim therefore gets
    // Start, then neither Update nor LateUpdate, and its two teardown hooks at the end of the same
    // frame.
    Frame();
    EXPECT_THAT(Journal(), ElementsAre("victim.Awake", "victim.OnEnable", "victim.Start", "victim.OnDisable",
                                       "victim.OnDestroy"));
}

TEST_F(DestroyTest, ComponentAloneLeavesItsObject)
{
    Engine::GameObject& object = Engine::GameObject::Create("p");
    Probe& probe = object.AddComponent<Probe>();
    object.AddComponent<Counted>();
    Engine::Destroy(probe);
    EXPECT_EQ(object.GetComponent<Probe>(), nullptr);
    // The count drops before the frame ends, leaving just the Counted component.
    EXPECT_EQ(object.ComponentCount(), 1u);
    Frame();
    EXPECT_EQ(Entries("OnDestroy").size(), 1u);
    EXPECT_NE(object.GetComponent<Counted>(), nullptr);
    EXPECT_FALSE(object.IsDestroyed());
}

TEST_F(DestroyTest, DestroyImmediateRunsHooksAndFreesNow)
{
    Engine::GameObject& object = Engine::GameObject::Create("p");
    object.AddComponent<Probe>();
    object.AddComponent<Counted>();
    Journal().clear();
    Engine::DestroyImmediate(object);
    EXPECT_THAT(Journal(), ElementsAre("p.OnDisable", "p.OnDestroy"));
    EXPECT_EQ(Counted::s_alive, 0);

    Engine::GameObject& other = Engine::GameObject::Create("q");
    // Destroying one component at once frees it but leaves its object usable, now with no
    // components.
    Engine::DestroyImmediate(other.AddComponent<Counted>());
    EXPECT_EQ(Counted::s_alive, 0);
    EXPECT_EQ(other.ComponentCount(), 0u);
}

TEST_F(DestroyTest, ComponentNeverCreatedGetsNoDestroyHook)
{
    Engine::GameObject& object = Engine::GameObject::Create("p");
    // Deactivated before the component is added, so Awake never runs. Without an Awake there is no
    // OnDisable or OnDestroy either.
    object.SetActive(false);
    object.AddComponent<Probe>();
    Engine::Destroy(object);
    Frame();
    EXPECT_THAT(Journal(), IsEmpty());
}

} // namespace
} // namespace EngineTests
