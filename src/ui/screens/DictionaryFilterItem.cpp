/*
 * Shows one stored letter on a button and passes the same letter to the dictionary screen on a
 * tap. SetLetter changes only the field, so Refresh must follow it to update the label. The tap
 * needs the UI root, the screen node and its component; if one is absent, only the click sound
 * remains.
 */
#include "ui/screens/DictionaryFilterItem.h"

#include "core/pools/StringUtils.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/UIController.h"
#include "ui/screens/DictionaryScreen.h"

#include <unicode/unistr.h>

#include <string>

void DictionaryFilterItem::BindMembers(Engine::TypeBinder<DictionaryFilterItem>& binder)
{
    binder.Method("OnClick", &DictionaryFilterItem::OnClick);
}

void DictionaryFilterItem::Refresh()
{
    Engine::GameObject* node = gameObject().Find("Text");
    Engine::Text* label = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
    if (label == nullptr)
        return;
    // Stays empty for the NUL letter. Otherwise a single UTF-16 unit becomes UTF-8: U+0041 gives
    // one byte, U+00D1 gives the two bytes C3 91.
    std::string letter;
    if (current_letter != u'\0')
        icu::UnicodeString(static_cast<UChar>(current_letter)).toUTF8String(letter);
    label->SetText(Quendle::Core::StringUtils::Format("{0}", letter));
}

void DictionaryFilterItem::OnClick()
{
    if (AudioController* audio = AudioController::Instance())
        audio->PlayMenuButtonClick();
    UIController* ui = UIController::Instance();
    Engine::GameObject* node = ui != nullptr ? ui->gameObject().Find("Menu/Dictionary") : nullptr;
    if (DictionaryScreen* screen = node != nullptr ? node->GetComponent<DictionaryScreen>() : nullptr)
        screen->OnButton_ApplyLetterFilter(current_letter);
}
