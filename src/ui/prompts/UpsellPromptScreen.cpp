/*
 * Swaps a prompt's faces through handles that ShowQuestion looks up, so it has to run before
 * ShowThanks, which changes nothing while the handles are empty.
 */
#include "ui/prompts/UpsellPromptScreen.h"

#include "engine/core/GameObject.h"

void UpsellPromptScreen::ShowQuestion()
{
    node_normal = gameObject().Find(c_questionNode);
    node_thanks = gameObject().Find(c_thanksNode);
    if (Engine::GameObject* question = node_normal.Get())
        question->SetActive(true);
    if (Engine::GameObject* thanks = node_thanks.Get())
        thanks->SetActive(false);
}

void UpsellPromptScreen::ShowThanks()
{
    if (Engine::GameObject* question = node_normal.Get())
        question->SetActive(false);
    if (Engine::GameObject* thanks = node_thanks.Get())
        thanks->SetActive(true);
}
