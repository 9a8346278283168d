/*
 * Draws one word cell from its shared word and hands that word to the popup on a tap. Refresh and
 * OnClick apply the same test, a word present with spell_count above 0, so a cell that shows its
 * locked face also ignores taps. SetWord only stores the pointer, so Refresh has to follow it
 * before the cell shows the new word.
 */
#include "ui/screens/DefinitionWordItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/UIController.h"
#include "ui/screens/DefinitionPopup.h"

void DefinitionWordItem::BindMembers(Engine::TypeBinder<DefinitionWordItem>& binder)
{
    binder.Method("OnClick", &DefinitionWordItem::OnClick);
}

void DefinitionWordItem::Refresh()
{
    const bool found = current_word != nullptr && current_word->spell_count > 0;
    Engine::GameObject& cell = gameObject();
    if (Engine::GameObject* empty = cell.Find("Empty"))
        empty->SetActive(!found);
    if (Engine::GameObject* full = cell.Find("Full"))
        full->SetActive(found);
    if (!found)
        return;
    if (Engine::GameObject* word = cell.Find("Full/Word")) {
        if (Engine::Text* label = word->GetComponent<Engine::Text>())
            label->SetText(current_word->letters);
    }
    // Reached only for a found word. The flag is read here and nowhere else in the cell, so a
    // definition read later keeps its badge until the next Refresh.
    if (Engine::GameObject* badge = cell.Find("Full/NewBadge"))
        badge->SetActive(!current_word->definition_viewed);
}

void DefinitionWordItem::OnClick()
{
    if (current_word == nullptr || current_word->spell_count <= 0)
        return;
    if (AudioController* audio = AudioController::Instance())
        audio->PlayMenuButtonClick();
    UIController* ui = UIController::Instance();
    Engine::GameObject* node = ui != nullptr ? ui->gameObject().Find("Menu/DefinitionPopup") : nullptr;
    if (DefinitionPopup* popup = node != nullptr ? node->GetComponent<DefinitionPopup>() : nullptr) {
        // The word is assigned before Refresh is called, so the popup already holds it when it
        // redraws.
        popup->current_word = current_word;
        popup->Refresh();
    }
}
