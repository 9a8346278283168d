/*
 * Shows one dictionary word in a row made by DictionaryView::BuildRow and opens its definition on
 * a tap. SetWord only stores the shared entry and word; Refresh must follow before the row shows
 * them. OnClick passes the same pointers to the definition popup, and marking the word as read
 * changes the shared word itself, which is then saved.
 */
#include "ui/screens/DictionaryWordItem.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementsManager.h"
#include "ui/audio/AudioController.h"
#include "ui/flow/UIController.h"
#include "ui/screens/DefinitionPopup.h"

#include <array>
#include <string>
#include <string_view>

namespace {

// These paths must match the node names in DictionaryView::BuildRow. A path that is not found is
// skipped silently, so a mismatch shows only as a circle that never changes.
constexpr std::array<std::string_view, DictionaryWordItem::c_singleCircles> c_single = {
    "WordOn/CircleHolderSingle/Circle0", "WordOn/CircleHolderSingle/Circle1", "WordOn/CircleHolderSingle/Circle2"};
constexpr std::array<std::string_view, DictionaryWordItem::c_doubleCircles> c_double = {
    "WordOn/CircleHolderDouble/TopLine/Circle0",    "WordOn/CircleHolderDouble/TopLine/Circle1",
    "WordOn/CircleHolderDouble/TopLine/Circle2",    "WordOn/CircleHolderDouble/BottomLine/Circle0",
    "WordOn/CircleHolderDouble/BottomLine/Circle1", "WordOn/CircleHolderDouble/BottomLine/Circle2"};

void Show(Engine::GameObject& root, std::string_view path, bool shown)
{
    if (Engine::GameObject* node = root.Find(path))
        node->SetActive(shown);
}

} // namespace

void DictionaryWordItem::BindMembers(Engine::TypeBinder<DictionaryWordItem>& binder)
{
    binder.Method("OnClick", &DictionaryWordItem::OnClick);
}

void DictionaryWordItem::SetWord(std::shared_ptr<DictionaryManager::DictionaryEntry> entry,
                                 std::shared_ptr<DictionaryManager::SingleWord> word)
{
    current_entry = std::move(entry);
    current_word = std::move(word);
}

void DictionaryWordItem::Refresh()
{
    Engine::GameObject& row = gameObject();
    const bool found = current_word != nullptr && current_word->spell_count > 0;
    Show(row, "WordOff", !found);
    Show(row, "WordOn", found);
    // The found face keeps its old contents, which is harmless while it is hidden: they are
    // rewritten before it next matters.
    if (!found)
        return;
    if (Engine::GameObject* text = row.Find("WordOn/Text")) {
        if (Engine::Text* label = text->GetComponent<Engine::Text>())
            label->SetText(current_word->letters);
    }
    Show(row, "WordOn/NewBadge", !current_word->definition_viewed);

    // Without an entry the count is 0, so the single line is chosen and the last loop hides all
    // its circles.
    const int normal = current_entry != nullptr ? current_entry->GetWordCountNormal() : 0;
    // Three Normal words still fit the single line; a fourth switches to the double one.
    const bool twoLines = normal > c_singleCircles;
    Show(row, "WordOn/CircleHolderSingle", !twoLines);
    Show(row, "WordOn/CircleHolderDouble", twoLines);
    const std::string_view* circles = twoLines ? c_double.data() : c_single.data();
    const int count = twoLines ? c_doubleCircles : c_singleCircles;
    int used = 0;
    if (current_entry != nullptr) {
        for (const auto& word : current_entry->words) {
            if (word == nullptr || !word->IsNormal())
                continue;
            // A seventh Normal word and later have no circle.
            if (used >= count)
                break;
            if (Engine::GameObject* circle = row.Find(circles[used])) {
                // Switched on again because an earlier Refresh for a smaller letter set may have
                // hidden it.
                circle->SetActive(true);
                Show(*circle, "Empty", word->spell_count <= 0);
                Show(*circle, "Filled", word->spell_count > 0);
            }
            ++used;
        }
    }
    // Hides the places left over: with four Normal words the double line uses circles 0 to 3 and
    // hides 4 and 5.
    for (int i = used; i < count; ++i)
        Show(row, circles[i], false);
}

void DictionaryWordItem::OnClick()
{
    if (current_word == nullptr || current_word->spell_count <= 0)
        return;
    if (AudioController* audio = AudioController::Instance())
        audio->PlayMenuButtonClick();
    if (UIController* ui = UIController::Instance()) {
        if (Engine::GameObject* node = ui->gameObject().Find("Menu/DefinitionPopup")) {
            if (DefinitionPopup* popup = node->GetComponent<DefinitionPopup>()) {
                // Filled in before the trigger is set, so the popup already has its word when it
                // opens.
                popup->current_entry = current_entry;
                popup->current_word = current_word;
            }
        }
        ui->SetMainFlowTrigger("to_definitionPopup");
    }
    if (AchievementsManager* achievements = AchievementsManager::Instance())
        achievements->OnTranslationCheck("");
    // Only the first tap on an unread word saves; Refresh then removes the badge.
    if (!current_word->definition_viewed) {
        current_word->definition_viewed = true;
        if (const DictionaryManager* dictionary = DictionaryManager::Instance())
            dictionary->Save();
        Refresh();
    }
}
