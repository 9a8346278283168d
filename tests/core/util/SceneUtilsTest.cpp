/*
 * Covers small helpers around the scene: object paths, subtree changes, timing logs, GUI colour
 * scopes, material reuse, hash reading and pooled routine nodes. The fixture gives each test its
 * own runtime on a virtual clock, which must exist before game objects are created. The material
 * and node pools are reached through static calls, so those tests check identity and counts and
 * hand back most of what they take.
 */
#include "core/async/RoutineNode.h"
#include "core/util/GUIColourScope.h"
#include "core/util/HashUtils.h"
#include "core/util/MaterialPool.h"
#include "core/util/StopwatchLog.h"
#include "core/util/TransformUtils.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/ImmediateGui.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace Quendle::Core {
namespace {

class SceneUtilsTest : public ::testing::Test {
protected:
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
};

// The root itself is left out of the result, so the path from "Menu" starts at "Dictionary". A
// root that is not an ancestor has no effect and the whole path is returned.
TEST_F(SceneUtilsTest, FullPathsRunFromTheTopOrFromBelowARoot)
{
    Engine::GameObject& top = Engine::GameObject::Create("Menu");
    Engine::GameObject& child = Engine::GameObject::Create("Dictionary", &top);
    Engine::GameObject& grandchild = Engine::GameObject::Create("Scroll Rect", &child);
    Engine::GameObject& elsewhere = Engine::GameObject::Create("Other");
    EXPECT_EQ(TransformUtils::GetFullPath(top), "Menu");
    EXPECT_EQ(TransformUtils::GetFullPath(grandchild), "Menu/Dictionary/Scroll Rect");
    EXPECT_EQ(TransformUtils::GetFullPathToRoot(grandchild, &top), "Dictionary/Scroll Rect");
    EXPECT_EQ(TransformUtils::GetFullPathToRoot(grandchild, &child), "Scroll Rect");
    EXPECT_EQ(TransformUtils::GetFullPathToRoot(grandchild, &elsewhere), "Menu/Dictionary/Scroll Rect");
}

TEST_F(SceneUtilsTest, DestroyChildrenAndLayersCoverTheWholeSubtree)
{
    Engine::GameObject& empty = Engine::GameObject::Create("Empty");
    TransformUtils::DestroyChildren(empty, false);
    EXPECT_EQ(empty.ChildCount(), 0u);

    Engine::GameObject& parent = Engine::GameObject::Create("Parent");
    Engine::GameObject& first = Engine::GameObject::Create("A", &parent);
    Engine::GameObject::Create("A1", &first);
    Engine::GameObject::Create("B", &parent);
    TransformUtils::SetLayerRecusively(parent, 5);
    EXPECT_EQ(parent.layer(), 5);
    EXPECT_EQ(parent.Find("A/A1")->layer(), 5);
    EXPECT_EQ(parent.Find("B")->layer(), 5);
    // An object outside the subtree keeps its layer.
    EXPECT_EQ(empty.layer(), 0);

    // A handle can be asked after the object is gone, when the plain reference could not be used.
    const Engine::Handle<Engine::GameObject> kept(first);
    // With false the children leave the parent at once, but the handle is only checked after the
    // next step, when destruction is complete.
    TransformUtils::DestroyChildren(parent, false);
    EXPECT_EQ(parent.ChildCount(), 0u);
    m_runtime.Step();
    EXPECT_FALSE(kept);

    Engine::GameObject::Create("C", &parent);
    // With true no step is needed before the check.
    TransformUtils::DestroyChildren(parent, true);
    EXPECT_EQ(parent.ChildCount(), 0u);
}

TEST_F(SceneUtilsTest, StopwatchLogWritesToTheConsoleWhenNotPlaying)
{
    Engine::ConsoleCapture capture;
    // Switched off before the scope opens and on again after it closes, because the line is
    // written when the StopwatchLog is destroyed.
    m_runtime.SetPlaying(false);
    {
        StopwatchLog timing("Loading");
    }
    m_runtime.SetPlaying(true);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // A result of 0 from rfind with start 0 means the text begins with this prefix. The measured
    // time varies, so only the prefix and the final letter are compared.
    EXPECT_EQ(capture.Lines()[0].text.rfind("Loading took ", 0), 0u);
    EXPECT_EQ(capture.Lines()[0].text.back(), 's');
}

TEST_F(SceneUtilsTest, GuiColourScopeRestoresTheColourItFound)
{
    const Engine::Colour red{1.0f, 0.0f, 0.0f, 1.0f};
    const Engine::Colour half{0.0f, 0.0f, 1.0f, 0.5f};
    {
        GUIColourScope outer(red);
        EXPECT_EQ(Engine::ImmediateGui::colour(), red);
        GUIColourScope inner(half);
        EXPECT_EQ(Engine::ImmediateGui::colour(), half);
        // Restores red early. The destructor of inner still runs at the end of the scope, before
        // that of outer, so white must be back afterwards.
        inner.Dispose();
        EXPECT_EQ(Engine::ImmediateGui::colour(), red);
    }
    EXPECT_EQ(Engine::ImmediateGui::colour(), Engine::Colour::White());
}

TEST_F(SceneUtilsTest, MaterialPoolReusesPerShaderAndSkipsDestroyedMaterials)
{
    const auto shader = std::make_shared<const Engine::Shader>("UI/Default");
    const auto other = std::make_shared<const Engine::Shader>("UI/Other");
    const std::shared_ptr<Engine::Material> first = MaterialPool::Get(shader);
    EXPECT_EQ(first->shader(), shader);
    MaterialPool::Release(first);
    // The released material belongs to the first shader and must not be given out for another one.
    EXPECT_EQ(MaterialPool::Get(other)->shader(), other);
    EXPECT_EQ(MaterialPool::Get(shader), first);

    MaterialPool::Release(first);
    // Destroyed while it lies in the pool, so the next Get has to pass over it and make a new one.
    first->Destroy();
    const std::shared_ptr<Engine::Material> fresh = MaterialPool::Get(shader);
    EXPECT_NE(fresh, first);
    EXPECT_FALSE(fresh->IsDestroyed());
    // The destroyed entry was removed and not merely skipped, so it cannot come up again.
    EXPECT_TRUE(MaterialPool::s_materialPoolDictionary[shader].empty());
}

TEST_F(SceneUtilsTest, Hash128ReadsFourLittleEndianWords)
{
    // Holds 1 to 17, so each byte shows its position: the first word takes 1, 2, 3, 4 with the
    // lowest byte first and reads 0x04030201. The seventeenth byte is ignored, while 15 bytes are
    // too few and throw.
    std::array<std::uint8_t, 17> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    const Hash128 hash = HashUtils::ByteArrayToHash128(bytes);
    EXPECT_EQ(hash.u32_0, 0x04030201u);
    EXPECT_EQ(hash.u32_1, 0x08070605u);
    EXPECT_EQ(hash.u32_2, 0x0c0b0a09u);
    EXPECT_EQ(hash.u32_3, 0x100f0e0du);
    EXPECT_THROW(HashUtils::ByteArrayToHash128(std::span(bytes).first(15)), std::invalid_argument);
}

// A routine without any work, since the node tests need a task to hold but not to run.
Engine::Task Idle()
{
    co_return;
}

// Follows the reference count of the awaited node: Get gives 1, the waiting node adds 1, its own
// Release leaves 1, and releasing the waiting node brings it to 0 and back to the pool.
TEST_F(SceneUtilsTest, AnAwaitedRoutineNodeStaysOutOfThePoolUntilBothRelease)
{
    Async::RoutineNode* awaited = Async::RoutineNode::Get(Idle());
    Async::RoutineNode* waiting = Async::RoutineNode::Get(Idle());
    waiting->SetWaitForRoutine(awaited);
    EXPECT_EQ(awaited->RefCount(), 2);
    awaited->Release();
    EXPECT_EQ(awaited->RefCount(), 1);
    // Still held: a new node is not the awaited one.
    Async::RoutineNode* third = Async::RoutineNode::Get(Idle());
    EXPECT_NE(third, awaited);
    // Set only so that the release can be seen to clear it; a callback left in place would pass to
    // the next user of the node.
    waiting->Callback = [] {};
    waiting->Release();
    EXPECT_EQ(awaited->RefCount(), 0);
    EXPECT_EQ(waiting->WaitForRoutine(), nullptr);
    EXPECT_FALSE(static_cast<bool>(waiting->Callback));

    // Awaiting a node that was already released waits one frame instead.
    third->SetWaitForRoutine(awaited);
    EXPECT_EQ(third->WaitForRoutine(), nullptr);
    EXPECT_EQ(third->WaitForFrame, 1);
    third->Release();
    // Both released nodes are back in the pool and handed out again.
    Async::RoutineNode* again = Async::RoutineNode::Get(Idle());
    // Accepts any of the three released nodes, so the test does not depend on the order in which
    // the pool hands them out.
    EXPECT_TRUE(again == awaited || again == waiting || again == third);
    EXPECT_EQ(again->RefCount(), 1);
    // The third node had this set to 1 before its release, so a reused node must have been reset
    // to -1.
    EXPECT_EQ(again->WaitForFrame, -1);
    again->Release();
}

} // namespace
} // namespace Quendle::Core
