/*
 * Drives the timer bar by hand and reads the fill of its images. SetTimer gives the bar a level,
 * either directly or as a transition, and Advance moves a running transition on. While one runs,
 * the change image shows the target and the main image climbs towards it.
 */
#include "game/round/TimerController.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class TimerControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Engine::GameObject& bar = Engine::GameObject::Create("Timer");
        for (const char* name : {"Timer", "TimerChange", "TimerBonus", "TimerWrong"})
            Engine::GameObject::Create(name, &bar).AddComponent<Engine::Image>();
        // The four images are created before the component is added, so they are in place when it
        // starts to use them.
        m_timer = &bar.AddComponent<TimerController>();
        m_bar = &bar;
    }

    float Fill(const char* name) const { return m_bar->Find(name)->GetComponent<Engine::Image>()->fillAmount(); }
    bool ChangeShown() const { return m_bar->Find("TimerChange")->activeSelf(); }

    // Constructed with the fixture, hence before SetUp creates the first game object.
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
    Engine::GameObject* m_bar = nullptr;
    TimerController* m_timer = nullptr;
};

TEST_F(TimerControllerTest, ATransitionRisesOverItsPeriodWhileTheClockOnlyMovesTheChangeImage)
{
    m_timer->SetTimer(0.4f, false);
    EXPECT_FLOAT_EQ(Fill("Timer"), 0.4f);
    EXPECT_FLOAT_EQ(Fill("TimerWrong"), 0.4f);
    m_timer->SetTimer(0.8f, true);
    EXPECT_TRUE(ChangeShown());
    EXPECT_FLOAT_EQ(Fill("TimerChange"), 0.8f);
    EXPECT_FLOAT_EQ(Fill("Timer"), 0.4f);
    m_timer->Advance(0.3f);
    // After 0.3 the bar is midway between 0.4 and 0.8.
    EXPECT_NEAR(Fill("Timer"), 0.6f, 1e-5f);
    EXPECT_NEAR(Fill("TimerBonus"), 0.6f, 1e-5f);
    // The clock drains meanwhile: only the change image follows.
    m_timer->SetTimer(0.78f, false);
    EXPECT_FLOAT_EQ(Fill("TimerChange"), 0.78f);
    EXPECT_NEAR(Fill("Timer"), 0.6f, 1e-5f);
    // Brings the time spent to 0.61, just past the period, so the bar lands on the drained level
    // 0.78 and not on the original target 0.8.
    m_timer->Advance(0.31f);
    EXPECT_FALSE(ChangeShown());
    EXPECT_FLOAT_EQ(Fill("Timer"), 0.78f);
    m_timer->SetTimer(0.7f, false);
    EXPECT_FLOAT_EQ(Fill("Timer"), 0.7f);
}

TEST_F(TimerControllerTest, ATransitionMidTransitionRestartsFromTheChangeLevel)
{
    m_timer->SetTimer(0.2f, false);
    m_timer->SetTimer(0.6f, true);
    m_timer->Advance(0.3f);
    m_timer->SetTimer(0.9f, true);
    // The main bar has not yet reached 0.6, but the new transition starts from that earlier target
    // and gets the full period again.
    EXPECT_FLOAT_EQ(m_timer->TransitionInitialValue(), 0.6f);
    EXPECT_FLOAT_EQ(m_timer->TransitionTimer(), TimerController::m_TransitionPeriod);
    m_timer->Advance(0.01f);
    EXPECT_GT(Fill("Timer"), 0.6f);
}

TEST_F(TimerControllerTest, ATargetBelowTheStartEndsTheTransitionAtOnce)
{
    m_timer->SetTimer(0.5f, false);
    m_timer->SetTimer(0.7f, true);
    m_timer->SetTimer(0.45f, false);
    m_timer->Advance(0.1f);
    // The level fell to 0.45, below the starting 0.5, so there is nothing left to rise to and the
    // transition ends long before its period is over.
    EXPECT_FALSE(ChangeShown());
    EXPECT_FLOAT_EQ(Fill("Timer"), 0.45f);
    EXPECT_FLOAT_EQ(Fill("TimerWrong"), 0.45f);
}

} // namespace
