#include "engine/anim/Animator.h"

#include "../core/EngineTestSupport.h"

#include "engine/core/Console.h"

#include <memory>

namespace {

class AnimatorTest : public EngineTests::EngineTest {
protected:
    static std::shared_ptr<const Engine::AnimatorController> LetterGraph()
    {
        auto graph = std::make_shared<Engine::AnimatorController>();
        graph->AddState("cross_letter_idle");
        graph->AddState("cross_letter_setup");
        graph->AddState("cross_letter_selected");
        graph->SetDefaultState("cross_letter_setup");
        graph->AddTrigger("change");
        graph->AddBool("shown", true);
        graph->AddInt("count", 3);
        graph->AddFloat("speed", 1.5f);
        return graph;
    }

    Engine::GameObject& m_object = Engine::GameObject::Create("Letter0");
    Engine::Animator& m_animator = m_object.AddComponent<Engine::Animator>(LetterGraph());
};

TEST_F(AnimatorTest, ATriggerStaysSetUntilConsumedOrReset)
{
    EXPECT_FALSE(m_animator.GetTrigger("change"));
    EXPECT_TRUE(m_animator.SetTrigger("change"));
    EXPECT_TRUE(m_animator.SetTrigger("change"));
    Frame();
    m_animator.Update(5.0f);
    EXPECT_TRUE(m_animator.GetTrigger("change"));

    EXPECT_TRUE(m_animator.ConsumeTrigger("change"));
    EXPECT_FALSE(m_animator.GetTrigger("change"));
    EXPECT_FALSE(m_animator.ConsumeTrigger("change"));

    m_animator.SetTrigger("change");
    EXPECT_TRUE(m_animator.ResetTrigger("change"));
    EXPECT_FALSE(m_animator.ConsumeTrigger("change"));

    // A disabled animator keeps what was set.
    m_animator.SetEnabled(false);
    m_animator.SetTrigger("change");
    m_animator.SetEnabled(true);
    EXPECT_TRUE(m_animator.GetTrigger("change"));
}

TEST_F(AnimatorTest, ParametersKeepTheirKindAndUnknownNamesChangeNothing)
{
    EXPECT_TRUE(m_animator.GetBool("shown"));
    EXPECT_EQ(m_animator.GetInteger("count"), 3);
    EXPECT_FLOAT_EQ(m_animator.GetFloat("speed"), 1.5f);
    EXPECT_TRUE(m_animator.SetBool("shown", false));
    EXPECT_TRUE(m_animator.SetInteger("count", 7));
    EXPECT_TRUE(m_animator.SetFloat("speed", 0.25f));

    Engine::ConsoleCapture capture;
    EXPECT_FALSE(m_animator.SetTrigger("chnage"));
    EXPECT_FALSE(m_animator.SetInteger("speed", 2));
    EXPECT_FALSE(m_animator.SetTrigger("shown"));
    EXPECT_FALSE(m_animator.GetBool("count"));
    EXPECT_EQ(capture.Lines().size(), 4u);

    EXPECT_FALSE(m_animator.GetBool("shown"));
    EXPECT_EQ(m_animator.GetInteger("count"), 7);
    EXPECT_FLOAT_EQ(m_animator.GetFloat("speed"), 0.25f);
}

TEST_F(AnimatorTest, AZeroLengthCrossFadeTakesEffectAtOnceAndALongerOneWhenItEnds)
{
    EXPECT_EQ(m_animator.CurrentState(), "cross_letter_setup");
    m_animator.Update(0.5f);
    EXPECT_TRUE(m_animator.CrossFade("cross_letter_selected", 0.0f));
    EXPECT_TRUE(m_animator.IsInState("cross_letter_selected"));
    EXPECT_FALSE(m_animator.IsInTransition());
    EXPECT_FLOAT_EQ(m_animator.StateTime(), 0.0f);

    EXPECT_TRUE(m_animator.CrossFade("cross_letter_idle", 0.2f));
    EXPECT_EQ(m_animator.NextState(), "cross_letter_idle");
    m_animator.Update(0.1f);
    EXPECT_TRUE(m_animator.IsInState("cross_letter_selected"));
    m_animator.Update(0.15f);
    EXPECT_TRUE(m_animator.IsInState("cross_letter_idle"));
    EXPECT_FALSE(m_animator.IsInTransition());
    EXPECT_NEAR(m_animator.StateTime(), 0.25f, 1e-6f);

    Engine::ConsoleCapture capture;
    EXPECT_FALSE(m_animator.CrossFade("word_letter_setup", 0.0f));
    EXPECT_TRUE(m_animator.IsInState("cross_letter_idle"));
    EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST_F(AnimatorTest, TheFrameAdvancesOnlyAnActiveEnabledAnimator)
{
    Frame(0.25);
    const float afterOne = m_animator.StateTime();
    EXPECT_GT(afterOne, 0.0f);

    m_animator.SetEnabled(false);
    Frame(0.25);
    EXPECT_FLOAT_EQ(m_animator.StateTime(), afterOne);
    m_animator.Update(0.001f);
    EXPECT_FLOAT_EQ(m_animator.StateTime(), afterOne + 0.001f);

    m_animator.SetEnabled(true);
    Frame(0.25);
    EXPECT_GT(m_animator.StateTime(), afterOne + 0.001f);
}

TEST_F(AnimatorTest, DeactivatingTheObjectReturnsToDefaultsWhenReactivatedButDisablingDoesNot)
{
    m_animator.CrossFade("cross_letter_idle", 0.0f);
    m_animator.SetTrigger("change");
    m_animator.SetInteger("count", 9);

    m_animator.SetEnabled(false);
    m_animator.SetEnabled(true);
    EXPECT_TRUE(m_animator.IsInState("cross_letter_idle"));
    EXPECT_EQ(m_animator.GetInteger("count"), 9);

    m_object.SetActive(false);
    m_object.SetActive(true);
    EXPECT_TRUE(m_animator.IsInState("cross_letter_setup"));
    EXPECT_FALSE(m_animator.GetTrigger("change"));
    EXPECT_EQ(m_animator.GetInteger("count"), 3);
}

TEST_F(AnimatorTest, AGraphRefusesDuplicateNamesAndAnAnimatorWithoutOneRefusesEverything)
{
    Engine::ConsoleCapture capture;
    Engine::AnimatorController graph;
    EXPECT_TRUE(graph.AddState("a"));
    EXPECT_FALSE(graph.AddState("a"));
    EXPECT_TRUE(graph.AddTrigger("go"));
    EXPECT_FALSE(graph.AddFloat("go"));
    EXPECT_FALSE(graph.SetDefaultState("b"));
    EXPECT_EQ(graph.states().size(), 1u);
    EXPECT_EQ(graph.parameters().size(), 1u);
    EXPECT_EQ(graph.parameters()[0].kind, Engine::AnimatorParameterKind::Trigger);

    Engine::Animator& bare = Engine::GameObject::Create("Bare").AddComponent<Engine::Animator>();
    EXPECT_FALSE(bare.SetTrigger("go"));
    EXPECT_FALSE(bare.CrossFade("a", 0.0f));
    EXPECT_EQ(bare.CurrentState(), "");
    EXPECT_EQ(capture.Lines().size(), 5u);
}

} // namespace
