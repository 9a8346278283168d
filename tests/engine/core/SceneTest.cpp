/*
 * Builds small object trees and checks how they are searched, carried from one scene to the next,
 * reparented, activated and ordered among siblings. Probe components write their lifecycle calls
 * to the shared journal, and the tests read the order of teardown, building and activation from
 * it. Searches are checked by the returned pointers or names. The fixture supplies the runtime for
 * the tests in the namespace, while the sibling test at the end makes its own.
 */
#include "EngineTestSupport.h"

#include "engine/core/SceneBatch.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace EngineTests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the order of the search result, so a comparison checks the order as well as the contents.
// Names need not be unique: two objects called "x" give two equal entries.
std::vector<std::string> NamesOf(const std::vector<Probe*>& probes)
{
    std::vector<std::string> names;
    for (const Probe* probe : probes)
        names.push_back(probe->gameObject().name());
    return names;
}

using SceneTest = EngineTest;

TEST_F(SceneTest, PathsTakeTheFirstMatchPerSegmentIncludingInactive)
{
    Engine::GameObject& root = Engine::GameObject::Create("Menu");
    Engine::GameObject& first = Engine::GameObject::Create("Game", &root);
    Engine::GameObject::Create("Game", &root);
    // The first "Game" is inactive and has an active sibling of the same name. A path still goes
    // through the first one, as the "Game" lookup below shows.
    first.SetActive(false);
    Engine::GameObject& leaf = Engine::GameObject::Create("Board", &first);
    EXPECT_EQ(root.Find("Game"), &first);
    EXPECT_EQ(root.Find("Game/Board"), &leaf);
    EXPECT_EQ(root.Find("Game/Nothing"), nullptr);
    // An empty path does not mean the object itself, and an empty segment between two slashes is
    // not skipped.
    EXPECT_EQ(root.Find(""), nullptr);
    EXPECT_EQ(root.Find("Game//Board"), nullptr);
    EXPECT_EQ(leaf.FullPath(), "Menu/Game/Board");
    EXPECT_EQ(root.ChildCount(), 2u);
    EXPECT_EQ(root.Child(1).SiblingIndex(), 1u);
}

TEST_F(SceneTest, FindsSeeActiveObjectsInSceneOrder)
{
    Engine::GameObject& a = Engine::GameObject::Create("a");
    a.AddComponent<Probe>();
    Engine::GameObject& hidden = Engine::GameObject::Create("x", &a);
    hidden.AddComponent<Probe>();
    // This "x" precedes the other one among the children, so the name search has to pass over it
    // to return the active one.
    hidden.SetActive(false);
    Engine::GameObject& shown = Engine::GameObject::Create("x", &a);
    shown.AddComponent<Probe>();
    shown.SetTag("Common Back");
    Engine::GameObject& b = Engine::GameObject::Create("b");
    b.AddComponent<Probe>();
    // Moves a behind the objects of the loaded scene. That is why the lists below start with "b"
    // although a was created first, and why a parent is followed by its own children.
    Engine::GameObject::DontDestroyOnLoad(a);

    EXPECT_EQ(Engine::GameObject::FindObjectByName("x"), &shown);
    EXPECT_THAT(NamesOf(Engine::GameObject::FindObjectsOfType<Probe>()), ElementsAre("b", "a", "x"));
    EXPECT_THAT(NamesOf(Engine::GameObject::FindObjectsOfType<Probe>(true)), ElementsAre("b", "a", "x", "x"));
    EXPECT_THAT(Engine::GameObject::FindGameObjectsWithTag("Common Back"), ElementsAre(&shown));
    shown.SetActive(false);
    EXPECT_THAT(Engine::GameObject::FindGameObjectsWithTag("Common Back"), IsEmpty());
}

TEST_F(SceneTest, LoadSceneKeepsOnlyThePersistentRoot)
{
    Engine::GameObject& kept = Engine::GameObject::Create("kept");
    Engine::GameObject& child = Engine::GameObject::Create("child", &kept);
    Engine::GameObject::Create("dropped");
    // Making a child persistent cuts it from its parent and keeps just that child. The former
    // parent stays an ordinary scene object and goes with the next load.
    Engine::GameObject::DontDestroyOnLoad(child);
    EXPECT_TRUE(child.IsRoot());
    EXPECT_TRUE(child.IsPersistent());
    EXPECT_EQ(kept.ChildCount(), 0u);

    // Handles are taken before the load because the reference to kept may not be used once its
    // object is gone. A handle can still be asked and then tests false.
    Engine::Handle<Engine::GameObject> childHandle(child);
    Engine::Handle<Engine::GameObject> keptHandle(kept);
    m_runtime->LoadScene([] { Engine::GameObject::Create("next").AddComponent<Probe>(); });
    EXPECT_TRUE(childHandle);
    EXPECT_FALSE(keptHandle);
    EXPECT_EQ(Engine::GameObject::FindObjectByName("dropped"), nullptr);
    EXPECT_NE(Engine::GameObject::FindObjectByName("next"), nullptr);
    EXPECT_THAT(Journal(), ElementsAre("next.Awake", "next.OnEnable"));
}

TEST_F(SceneTest, LoadSceneTearsTheOldSceneDownBeforeBuildingTheNext)
{
    Engine::GameObject::Create("old").AddComponent<Probe>();
    Engine::GameObject& kept = Engine::GameObject::Create("kept");
    kept.AddComponent<Probe>();
    Engine::GameObject::DontDestroyOnLoad(kept);
    // One frame passes before the journal is cleared, so entries from creation and the first frame
    // stay out of the comparison.
    Frame();
    Journal().clear();
    m_runtime->LoadScene([] {
        // Runs inside the load, between teardown and creation. The search shows whether the old
        // object can still be found, and the entry marks the moment in the journal.
        Note(Engine::GameObject::FindObjectByName("old") == nullptr ? "build" : "build sees the old scene");
        Engine::GameObject::Create("next").AddComponent<Probe>();
    });
    // The persistent object has a Probe too but adds no entry, so a load neither disables it nor
    // wakes it again.
    EXPECT_THAT(Journal(), ElementsAre("old.OnDisable", "old.OnDestroy", "build", "next.Awake", "next.OnEnable"));
    Journal().clear();
    Frame();
    // The persistent object is older but updates after the newly built scene.
    EXPECT_THAT(Entries(".Update"), ElementsAre("next.Update", "kept.Update"));
}

TEST_F(SceneTest, ReparentingMovesActivationAndRefusesCycles)
{
    Engine::GameObject& parent = Engine::GameObject::Create("parent");
    Engine::GameObject& child = Engine::GameObject::Create("child", &parent);
    Engine::GameObject& other = Engine::GameObject::Create("other");
    other.SetActive(false);
    child.AddComponent<Probe>();
    child.transform().localPosition = {1.0f, 2.0f, 3.0f};
    Journal().clear();
    child.SetParent(&other);
    // Moving under an inactive parent disables the component and does nothing more to it: there is
    // no OnDestroy and no second Awake.
    EXPECT_THAT(Journal(), ElementsAre("child.OnDisable"));
    EXPECT_EQ(parent.ChildCount(), 0u);
    EXPECT_EQ(child.parent(), &other);
    // The local position keeps its numbers under the new parent.
    EXPECT_EQ(child.transform().localPosition, (Engine::Vector3{1.0f, 2.0f, 3.0f}));
    // After the move, other is the parent of child, so this call would close a loop. An object as
    // its own parent is the shortest such loop.
    EXPECT_THROW(other.SetParent(&child), std::logic_error);
    EXPECT_THROW(other.SetParent(&other), std::logic_error);
    child.SetParent(nullptr);
    EXPECT_TRUE(child.IsRoot());
    // The child itself was never switched off. It was inactive through its parent alone, so
    // becoming a root makes it active again.
    EXPECT_TRUE(child.ActiveInHierarchy());
}

TEST_F(SceneTest, ActivationInsideABatchWaitsForItsClose)
{
    Engine::GameObject& object = Engine::GameObject::Create("p");
    // Switched off before the Probe is added, so the component has not been awakened when the
    // batch begins.
    object.SetActive(false);
    object.AddComponent<Probe>();
    {
        Engine::SceneBatch batch;
        object.SetActive(true);
        // Created after p and still awakened before it. The waiting Awake calls are sorted by the
        // component's order, here -1, when the batch closes at the end of this block.
        Engine::GameObject::Create("q").AddComponent<OrderedProbe<-1>>();
        EXPECT_THAT(Journal(), IsEmpty());
    }
    EXPECT_THAT(Entries("Awake"), ElementsAre("q.Awake", "p.Awake"));
}

} // namespace
} // namespace EngineTests

TEST(SceneSiblingOrder, SetSiblingIndexMovesAChildAndClampsPastTheEnd)
{
    Engine::Runtime runtime;
    Engine::GameObject& parent = Engine::GameObject::Create("Parent");
    Engine::GameObject& a = Engine::GameObject::Create("A", &parent);
    Engine::GameObject& b = Engine::GameObject::Create("B", &parent);
    Engine::GameObject& c = Engine::GameObject::Create("C", &parent);
    // The row A, B, C becomes C, A, B: the moved child is taken out and the others shift by one.
    c.SetSiblingIndex(0);
    EXPECT_EQ(c.SiblingIndex(), 0u);
    EXPECT_EQ(a.SiblingIndex(), 1u);
    EXPECT_EQ(b.SiblingIndex(), 2u);
    // With three children the last index is 2, so 99 puts C at the end and restores A, B, C.
    c.SetSiblingIndex(99);
    EXPECT_EQ(c.SiblingIndex(), 2u);
    EXPECT_EQ(&parent.Child(0), &a);
}
