/*
 * Checks that Instantiate copies an object with its children, components and authored state, and
 * redirects references that point inside the copied tree. Holder carries one kind of state for
 * each copying rule, so a test can tell bound fields, hook-copied fields and uncopied ones apart.
 * Its Awake writes to the journal, which shows when, and for which copies, creation runs.
 */
#include "EngineTestSupport.h"

#include "engine/core/Instantiate.h"
#include "engine/core/MethodRegistry.h"

#include <gmock/gmock.h>

namespace EngineTests {
namespace {

using ::testing::ElementsAre;

// Authored value and reference fields, state copied by its own hook, and state that is not
// authored; notes its creation.
class Holder final : public Engine::Component {
    ENGINE_COMPONENT(Holder, "Tests.Instantiate.Holder")

public:
    // The fields bound here are the ones copied as authored state. Handles must be bound too, or
    // they could not be redirected into the copy.
    static void BindMembers(Engine::TypeBinder<Holder>& binder)
    {
        binder.Field("m_count", &Holder::m_count);
        binder.Field("m_target", &Holder::m_target);
        binder.Field("m_peer", &Holder::m_peer);
    }
    // Copies only what BindMembers leaves out. m_runtimeOnly is in neither place, so a copy keeps
    // its initial 0.
    void CopyFrom(const Holder& other) { m_hooked = other.m_hooked; }

    int m_count = 0;
    Engine::Handle<Engine::GameObject> m_target;
    Engine::Handle<Holder> m_peer;
    int m_hooked = 0;
    int m_runtimeOnly = 0;
    bool sawCount = false;

protected:
    void Awake() override
    {
        Note(gameObject().name() + ".Awake");
        // True only if the bound fields were filled before Awake ran, since 5 is the value the
        // tests author.
        sawCount = m_count == 5;
    }
};

using InstantiateTest = EngineTest;

TEST_F(InstantiateTest, CopiesTheTreeWithAuthoredStateAndInnerReferences)
{
    Engine::GameObject& outside = Engine::GameObject::Create("Outside");
    Engine::GameObject& original = Engine::GameObject::Create("Row");
    original.SetTag("Common Back");
    original.SetLayer(3);
    original.transform().localScale = {2, 2, 2};
    Engine::GameObject& label = Engine::GameObject::Create("Label", &original);
    // Inactive before its Holder is added, so neither this label nor its copy gets an Awake.
    label.SetActive(false);
    auto& holder = original.AddComponent<Holder>();
    auto& inner = label.AddComponent<Holder>();
    holder.m_count = 5;
    holder.m_target = &label;
    holder.m_peer = &inner;
    holder.m_hooked = 9;
    holder.m_runtimeOnly = 4;
    // The one reference that leaves the copied tree, and so must still point to the same object
    // afterwards.
    inner.m_target = &outside;
    // A disabled component still gets Awake on an active object, so the copy is expected to be
    // both disabled and created.
    holder.SetEnabled(false);
    // Drops the original's own "Row.Awake"; the copy has the same name and would look identical.
    Journal().clear();

    Engine::GameObject& parent = Engine::GameObject::Create("Parent");
    Engine::GameObject& copy = Engine::Instantiate(original, &parent);
    EXPECT_EQ(copy.parent(), &parent);
    EXPECT_EQ(copy.name(), "Row");
    EXPECT_EQ(copy.tag(), "Common Back");
    EXPECT_EQ(copy.layer(), 3);
    EXPECT_EQ(copy.transform().localScale, (Engine::Vector3{2, 2, 2}));
    ASSERT_EQ(copy.ChildCount(), 1u);
    Engine::GameObject& copiedLabel = copy.Child(0);
    EXPECT_FALSE(copiedLabel.activeSelf());
    auto* copied = copy.GetComponent<Holder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->m_count, 5);
    EXPECT_EQ(copied->m_hooked, 9);
    EXPECT_EQ(copied->m_runtimeOnly, 0);
    EXPECT_FALSE(copied->enabled());
    // References into the original's tree point into the copy; others stay.
    EXPECT_EQ(copied->m_target.Get(), &copiedLabel);
    EXPECT_EQ(copied->m_peer.Get(), copiedLabel.GetComponent<Holder>());
    EXPECT_EQ(copiedLabel.GetComponent<Holder>()->m_target.Get(), &outside);
    // Created once complete, and only where active.
    EXPECT_TRUE(copied->sawCount);
    EXPECT_THAT(Journal(), ElementsAre("Row.Awake"));
}

TEST_F(InstantiateTest, CopiesOfInactiveObjectsWaitAndPositionsApply)
{
    Engine::GameObject& original = Engine::GameObject::Create("Template");
    original.AddComponent<Holder>().m_count = 5;
    // Deactivated only after its Holder was created, so the original's Awake is in the journal
    // until the next line clears it.
    original.SetActive(false);
    Journal().clear();
    // This overload takes a position and a rotation instead of a parent, and the copy becomes a
    // root.
    Engine::GameObject& copy = Engine::Instantiate(original, Engine::Vector3{4, 5, 0}, 30.0f);
    EXPECT_TRUE(copy.IsRoot());
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_EQ(copy.transform().localPosition, (Engine::Vector3{4, 5, 0}));
    EXPECT_EQ(copy.transform().localRotation, 30.0f);
    EXPECT_TRUE(Journal().empty());
    // The copy inherited the inactive flag, so its creation was held back until now.
    copy.SetActive(true);
    EXPECT_THAT(Journal(), ElementsAre("Template.Awake"));
}

} // namespace
} // namespace EngineTests
