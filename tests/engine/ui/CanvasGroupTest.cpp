/*
 * Checks how canvas groups on a node's ancestors combine into one alpha and two flags for that
 * node. The static queries walk from the given node upwards: alphas multiply, and a single enabled
 * group that says no is enough to turn a flag off.
 */
#include "engine/core/Console.h"
#include "engine/ui/CanvasGroup.h"

#include "../core/EngineTestSupport.h"

#include <limits>

namespace {

class CanvasGroupTest : public EngineTests::EngineTest {};

TEST_F(CanvasGroupTest, FlagsAndAlphaCombineOverEveryEnabledGroupAbove)
{
    Engine::GameObject& root = Engine::GameObject::Create("Root");
    Engine::GameObject& panel = Engine::GameObject::Create("Panel", &root);
    Engine::GameObject& button = Engine::GameObject::Create("Button", &panel);
    auto& outer = root.AddComponent<Engine::CanvasGroup>();
    auto& inner = panel.AddComponent<Engine::CanvasGroup>();
    EXPECT_TRUE(Engine::CanvasGroup::IsInteractable(button));
    EXPECT_TRUE(Engine::CanvasGroup::BlocksRaycasts(button));

    outer.SetAlpha(0.5f);
    inner.SetAlpha(0.4f);
    outer.SetInteractable(false);
    inner.SetBlocksRaycasts(false);
    // 0.5 from the root times 0.4 from the panel gives 0.2.
    EXPECT_FLOAT_EQ(Engine::CanvasGroup::EffectiveAlpha(button), 0.2f);
    EXPECT_FALSE(Engine::CanvasGroup::IsInteractable(button));
    EXPECT_FALSE(Engine::CanvasGroup::BlocksRaycasts(button));
    // The refusing group sits on the panel, below the root, and groups do not act upwards.
    EXPECT_TRUE(Engine::CanvasGroup::BlocksRaycasts(root));

    // A disabled group counts as absent.
    outer.SetEnabled(false);
    EXPECT_FLOAT_EQ(Engine::CanvasGroup::EffectiveAlpha(button), 0.4f);
    EXPECT_TRUE(Engine::CanvasGroup::IsInteractable(button));

    // Alpha stays a fraction; a non-number is refused.
    inner.SetAlpha(3.0f);
    EXPECT_FLOAT_EQ(inner.alpha(), 1.0f);
    Engine::ConsoleCapture capture;
    // A plain clamp built on comparisons can let NaN through, as comparing with it is false. The
    // old value stays and one line is logged.
    inner.SetAlpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(inner.alpha(), 1.0f);
    EXPECT_EQ(capture.Lines().size(), 1u);
}

} // namespace
