#include "ui/flow/UIController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "online/leaderboards/BackendUser.h"
#include "ui/flow/BackgroundScript.h"

void UIController::BindMembers(Engine::TypeBinder<UIController>& binder)
{
    binder.Method("SetMainFlowTrigger", &UIController::SetMainFlowTrigger);
    binder.Method("ResetMainFlowTrigger", &UIController::ResetMainFlowTrigger);
    binder.Method("OnAnimEvent_DeactivateGameScreen", &UIController::OnAnimEvent_DeactivateGameScreen);
    binder.Method("OnAnimEvent_GameOverIntroFinished", &UIController::OnAnimEvent_GameOverIntroFinished);
    binder.Method("OnAnimEvent_DeactivateGameOverScreen", &UIController::OnAnimEvent_DeactivateGameOverScreen);
    binder.Method("DisableUIAnimator", &UIController::DisableUIAnimator);
}

void UIController::Start()
{
    m_animator = gameObject().GetComponent<Engine::Animator>();
    if (const Engine::GameObject* background = gameObject().Find(c_backgroundPath))
        m_background = background->GetComponent<BackgroundScript>();
    m_menuNode = gameObject().Find(c_menuPath);
    m_inputShieldNode = gameObject().Find(c_inputShieldPath);
}

Engine::Animator* UIController::WindowAnimator()
{
    // Triggers may be fired in the frame the controller was created, before its start-up.
    if (m_animator.Get() == nullptr)
        m_animator = gameObject().GetComponent<Engine::Animator>();
    return m_animator.Get();
}

void UIController::SetMainFlowTrigger(std::string_view trigger)
{
    Engine::Animator* animator = WindowAnimator();
    if (animator == nullptr)
        return;
    if (!animator->enabled())
        animator->SetEnabled(true);
    animator->SetTrigger(trigger);
}

void UIController::ResetMainFlowTrigger(std::string_view trigger)
{
    Engine::Animator* animator = WindowAnimator();
    if (animator == nullptr)
        return;
    if (!animator->enabled())
        animator->SetEnabled(true);
    animator->ResetTrigger(trigger);
}

bool UIController::IsInputShieldActive() const
{
    const Engine::GameObject* shield =
        m_inputShieldNode.Get() != nullptr ? m_inputShieldNode.Get() : gameObject().Find(c_inputShieldPath);
    return shield != nullptr && shield->activeSelf();
}

std::int32_t UIController::GetNextTipIndex()
{
    if (current_tip_index == -1) {
        current_tip_index = Engine::Random::Range(0, NumTips);
        return current_tip_index;
    }
    std::int32_t next = current_tip_index + 1;
    if (next == FacebookTipIndex && Quendle::Online::BackendUser::IsFacebookAuthenticated())
        ++next;
    if (next >= NumTips)
        next = 0;
    current_tip_index = next;
    return current_tip_index;
}

void UIController::DeactivateNode(std::string_view path)
{
    if (Engine::GameObject* node = gameObject().Find(path))
        node->SetActive(false);
}

void UIController::OnAnimEvent_DeactivateGameScreen() { DeactivateNode(c_gameScreenPath); }

void UIController::OnAnimEvent_DeactivateGameOverScreen() { DeactivateNode(c_gameOverScreenPath); }

void UIController::OnAnimEvent_GameOverIntroFinished()
{
    // The controller's own handlers set triggers on the graph directly.
    if (Engine::Animator* animator = WindowAnimator())
        animator->SetTrigger("gameOver_setup_complete");
}
