/*
 * Shows the achievements as a list of rows under one of two filters. Entry and both filter buttons
 * take the same path: SetFilter, then PopulateScreen, in that order because the second reads the
 * filter the first stores. PopulateScreen empties the list and sends each state by its type to an
 * Add method, and these all end in AddEntry, which clones a row template and fills it. Entry also
 * pauses a results screen lying underneath, and exit resumes it, empties the list and saves.
 */
#include "ui/screens/AchievementsScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementsManager.h"
#include "game/round/GameOverScreen.h"
#include "storage/KeyValueStorage.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/screens/AchievementsScreenItem.h"

namespace {

using Type = AchievementsModel::AchievementType;

// The selected tab is made non-interactable, so pressing it again cannot rebuild the same list.
void ShowTab(Engine::GameObject* tab, bool selected)
{
    if (tab == nullptr)
        return;
    if (auto* animator = tab->GetComponent<Engine::Animator>())
        animator->SetBool("on", selected);
    if (auto* button = tab->GetComponent<Engine::Button>())
        button->SetInteractable(!selected);
}

void ShowCaption(Engine::Text* caption, bool selected)
{
    if (caption != nullptr)
        caption->SetColour(Engine::Colour{1.0f, 1.0f, 1.0f, selected ? 1.0f : 0.3f});
}

} // namespace

void AchievementsScreen::BindMembers(Engine::TypeBinder<AchievementsScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnButtonPress_FilterNormal", &AchievementsScreen::OnButtonPress_FilterNormal);
    binder.Method("OnButtonPress_FilterSecret", &AchievementsScreen::OnButtonPress_FilterSecret);
}

// Looks up only what is still empty, so any path may call it first and repeated calls cost little.
void AchievementsScreen::FindNodes()
{
    if (!container_object)
        container_object = gameObject().Find(c_contentPath);
    if (!filter_normal)
        filter_normal = gameObject().Find("Header/NormalButton");
    if (!filter_secret)
        filter_secret = gameObject().Find("Header/SecretButton");
    if (!text_Normal) {
        // The captions are searched by name alone, not by a path under this screen, so these names
        // should stay unique.
        if (const Engine::GameObject* node = Engine::GameObject::FindObjectByName("TextNormal"))
            text_Normal = node->GetComponent<Engine::Text>();
    }
    if (!text_Secret) {
        if (const Engine::GameObject* node = Engine::GameObject::FindObjectByName("TextSecret"))
            text_Secret = node->GetComponent<Engine::Text>();
    }
}

void AchievementsScreen::OnScreenEntry()
{
    // Opened over the results: they must not answer the back key meant for this screen.
    if (const Engine::GameObject* menu = gameObject().parent()) {
        if (Engine::GameObject* results = menu->Find("GameOver"); results != nullptr && results->activeSelf()) {
            // Only an enabled results screen is paused and remembered; one that was already
            // disabled is therefore not switched on at exit. The component is disabled, not its
            // node, so the node itself stays active.
            if (GameOverScreen* screen = results->GetComponent<GameOverScreen>(); screen != nullptr && screen->enabled()) {
                screen->SetEnabled(false);
                m_pausedResults = screen;
            }
        }
    }
    SetFilter(AchievementsFilter::Normal);
    PopulateScreen();
}

void AchievementsScreen::OnScreenExit()
{
    if (GameOverScreen* screen = m_pausedResults.Get())
        screen->SetEnabled(true);
    // Forgotten after use, so a later visit that paused nothing resumes nothing.
    m_pausedResults.Reset();
    StripList();
    // The "newly" flags are cleared on leaving, not on entry, so they remain set for as long as
    // the list is open.
    if (AchievementsManager* manager = AchievementsManager::Instance()) {
        manager->ClearNewlyUnlockedFlags();
        manager->ClearNewlyCompleteFlags();
        manager->Save();
    }
    // Comes after the manager's save, and runs even when there is no manager.
    Quendle::Core::Storage::KeyValueStorage::Flush();
}

void AchievementsScreen::OnButtonPress_FilterNormal()
{
    SetFilter(AchievementsFilter::Normal);
    PopulateScreen();
}

void AchievementsScreen::OnButtonPress_FilterSecret()
{
    SetFilter(AchievementsFilter::Secret);
    PopulateScreen();
}

void AchievementsScreen::SetFilter(AchievementsFilter filter)
{
    FindNodes();
    current_filter = filter;
    const bool normal = filter == AchievementsFilter::Normal;
    ShowTab(filter_normal.Get(), normal);
    ShowTab(filter_secret.Get(), !normal);
    ShowCaption(text_Normal.Get(), normal);
    ShowCaption(text_Secret.Get(), !normal);
}

void AchievementsScreen::StripList()
{
    if (!container_object)
        container_object = gameObject().Find(c_contentPath);
    if (Engine::GameObject* content = container_object.Get()) {
        // Relies on Destroy taking the child out of its parent at once; otherwise the count would
        // never reach 0 and the loop would not end.
        while (content->ChildCount() > 0)
            Engine::Destroy(content->Child(content->ChildCount() - 1));
    }
    // Reset with every rebuild, so a new filter does not open at the old list's scroll position.
    ScreenTemplates::SetVerticalScroll(gameObject().Find("ScrollRect"), 1.0f);
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject());
}

void AchievementsScreen::PopulateScreen()
{
    // Done before the manager is looked up, so without one the list is left empty instead of
    // stale.
    StripList();
    const AchievementsManager* manager = AchievementsManager::Instance();
    if (manager == nullptr)
        return;
    for (const auto& state : manager->GetUnlockedAndCompleteAchievements(current_filter == AchievementsFilter::Secret)) {
        if (state == nullptr || state->achievement_data == nullptr)
            continue;
        // This one achievement stays out of the list until it is complete, even if the manager
        // returns it as unlocked.
        if (state->achievement_data->id == AchievementsManager::EdgyAchievementID && !state->IsComplete())
            continue;
        switch (state->achievement_data->type) {
        case Type::DictionaryCompletion:
        case Type::DictionaryCompletionSp: AddDictionaryCompletionEntry(state); break;
        case Type::InitialLetter: AddInitialLetterEntry(state); break;
        case Type::AccentsVocals: AddAccentsVocalsEntry(state); break;
        case Type::WordCompletion:
        case Type::WordCompletionBilingual:
        case Type::SecretCollection: AddWordCompletionEntry(state); break;
        // A type without a case of its own still gets a plain row and does not vanish from the
        // list.
        default: AddSimpleEntry(state); break;
        }
    }
}

// Returns null when the list node is missing or the template gives no row. A row without an item
// component is still added, but left unfilled.
Engine::GameObject* AchievementsScreen::AddEntry(const std::string& templateName,
                                                 const std::shared_ptr<AchievementState>& state,
                                                 bool dictionaryCompletion)
{
    FindNodes();
    Engine::GameObject* content = container_object.Get();
    if (content == nullptr)
        return nullptr;
    Engine::GameObject* row = ScreenTemplates::Instantiate(templateName, *content);
    if (row == nullptr)
        return nullptr;
    if (auto* item = row->GetComponent<AchievementsScreenItem>()) {
        // The state, and for simple rows the dictionary flag, are set before Populate and Refresh
        // so that both calls find them in place.
        item->achievement_state = state;
        if (auto* simple = dynamic_cast<AchievementsScreenItem_Simple*>(item))
            simple->is_dictionary_completion = dictionaryCompletion;
        item->Populate();
        item->Refresh();
    }
    // Gives the row full size under its new parent, whatever scale it came with.
    row->transform().localScale = {1.0f, 1.0f, 1.0f};
    return row;
}

// The Add methods ignore AddEntry's result: a row that cannot be made is skipped and the others
// still appear.
void AchievementsScreen::AddSimpleEntry(const std::shared_ptr<AchievementState>& state)
{
    AddEntry(m_simpleTemplate, state, false);
}

// Shares the simple template; only the flag tells the row that it stands for dictionary
// completion.
void AchievementsScreen::AddDictionaryCompletionEntry(const std::shared_ptr<AchievementState>& state)
{
    AddEntry(m_simpleTemplate, state, true);
}

void AchievementsScreen::AddInitialLetterEntry(const std::shared_ptr<AchievementState>& state)
{
    AddEntry(m_letterTemplate, state, false);
}

void AchievementsScreen::AddAccentsVocalsEntry(const std::shared_ptr<AchievementState>& state)
{
    AddEntry(m_accentsTemplate, state, false);
}

void AchievementsScreen::AddWordCompletionEntry(const std::shared_ptr<AchievementState>& state)
{
    AddEntry(m_wordTemplate, state, false);
}
