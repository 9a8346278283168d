/*
 * Fills the definition popup from a shared dictionary entry and word, and handles its language
 * buttons and closing. SetEntry must come before OnScreenEntry, which reads the profile's
 * languages, makes the cells in Populate and then writes texts and cells in Refresh. Changing the
 * word or the language goes back through Refresh alone, so the cells are reused until StripGrid
 * destroys them. HighlightWord works apart from this state and maps matches in case-folded text
 * back to the original.
 */
#include "ui/screens/DefinitionPopup.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/achievements/AchievementsManager.h"
#include "game/round/GameOverScreen.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/screens/DefinitionWordItem.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <utility>

namespace {

constexpr std::string_view c_container = "Panel/OtherWordsContainer";
constexpr std::string_view c_englishButton = "Panel/LanguageHolder/EnglishDefinitionButton";
constexpr std::string_view c_spanishButton = "Panel/LanguageHolder/SpanishDefinitionButton";
constexpr std::string_view c_word = "Panel/Word";
constexpr std::string_view c_definition = "Panel/Definition";
constexpr std::string_view c_example = "Panel/Example";
constexpr std::string_view c_otherWordsTitle = "Panel/OtherWordsTitle";
constexpr std::string_view c_definitionLabel = "Panel/DefinitionLabel";
constexpr std::string_view c_exampleLabel = "Panel/ExampleLabel";

// Reduces a language to the two the popup can show: Spanish stays Spanish and any other value
// becomes English.
ProfileManager::PuzzleLanguages Shown(ProfileManager::PuzzleLanguages language)
{
    return language == ProfileManager::PuzzleLanguages::Spanish ? ProfileManager::PuzzleLanguages::Spanish
                                                                : ProfileManager::PuzzleLanguages::English;
}

// What a regular expression's \w is in Unicode: letters, marks, decimal digits, connector
// punctuation and the two joiners.
bool IsWordCharacter(UChar32 c)
{
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC))
        return true;
    // U_GET_GC_MASK yields a single bit for the character's category, so one AND tests it against
    // marks, decimal digits and connectors together.
    if ((U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0)
        return true;
    // The zero-width non-joiner and joiner, which neither test above accepts.
    return c == 0x200C || c == 0x200D;
}

// Offsets are UTF-16 units with `end` exclusive. An empty range, as when a match starts the text,
// appends nothing.
void AppendUtf8(std::string& out, const icu::UnicodeString& text, int32_t start, int32_t end)
{
    if (end > start)
        text.tempSubStringBetween(start, end).toUTF8String(out);
}

void SetOnFlag(Engine::GameObject* button, bool on)
{
    if (button == nullptr)
        return;
    if (Engine::Animator* animator = button->GetComponent<Engine::Animator>())
        animator->SetBool("on", on);
}

} // namespace

// These names are looked up as strings by the click bindings, the close clip's event and the
// delayed Invoke in OnScreenEntry, so a rename has to be made there too.
void DefinitionPopup::BindMembers(Engine::TypeBinder<DefinitionPopup>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("SetWordLanguage", &DefinitionPopup::SetWordLanguage);
    binder.Method("UpdateDefinitionButtons", &DefinitionPopup::UpdateDefinitionButtons);
    binder.Method("EnableGameoverSceneComp", &DefinitionPopup::EnableGameoverSceneComp);
    binder.Method("OnButton_Close", &DefinitionPopup::OnButton_Close);
    binder.Field("m_cellTemplate", &DefinitionPopup::m_cellTemplate);
}

// Stores the pair without drawing anything; the popup shows it at the next OnScreenEntry or
// Refresh.
void DefinitionPopup::SetEntry(std::shared_ptr<DictionaryManager::DictionaryEntry> entry,
                               std::shared_ptr<DictionaryManager::SingleWord> word)
{
    current_entry = std::move(entry);
    current_word = std::move(word);
}

std::string DefinitionPopup::HighlightWord(std::string_view text, std::string_view word)
{
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString pattern =
        icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
    // indexOf compares units exactly, so the pattern must be folded in the same way as the text
    // below.
    pattern.foldCase();
    if (pattern.isEmpty() || source.isEmpty())
        return std::string(text);

    // The text folded code point by code point, remembering for every folded unit where its
    // code point starts in the source and whether it is the first unit of that code point,
    // so a match can be mapped back and never splits a folded character.
    icu::UnicodeString folded;
    // For "Maß" the folded text is "mass": origin is 0, 1, 2, 2 and first is true, true, true,
    // false, because "ß" folds to two units. The closing entry added after the loop is 3, true.
    std::vector<int32_t> origin;
    std::vector<bool> first;
    origin.reserve(static_cast<std::size_t>(source.length()) + 1);
    first.reserve(static_cast<std::size_t>(source.length()) + 1);
    for (int32_t at = 0; at < source.length();) {
        const UChar32 c = source.char32At(at);
        icu::UnicodeString one(c);
        one.foldCase();
        for (int32_t k = 0; k < one.length(); ++k) {
            origin.push_back(at);
            first.push_back(k == 0);
        }
        folded.append(one);
        // Moves by a whole code point, so a surrogate pair advances two units and is not folded in
        // halves.
        at = source.moveIndex32(at, 1);
    }
    // An end entry, so a match that reaches the end of the text can still look up origin[e] and
    // first[e].
    origin.push_back(source.length());
    first.push_back(true);

    std::string out;
    out.reserve(text.size() + 32);
    int32_t copied = 0;
    int32_t from = 0;
    // With a pattern longer than the text the bound is negative and the loop does not run.
    while (from <= folded.length() - pattern.length()) {
        const int32_t at = folded.indexOf(pattern, from);
        if (at < 0)
            break;
        const int32_t end = at + pattern.length();
        const auto a = static_cast<std::size_t>(at);
        const auto e = static_cast<std::size_t>(end);
        const int32_t start = origin[a];
        const int32_t stop = origin[e];
        // Both ends must fall on code point starts and touch no word character. "mas" in "Maß"
        // ends at folded unit 3, the second half of "ß", so first[3] rejects it; "art" in "Start"
        // is rejected by the "t" before it.
        const bool whole = first[a] && first[e] &&
                           (start == 0 || !IsWordCharacter(source.char32At(source.moveIndex32(start, -1)))) &&
                           (stop >= source.length() || !IsWordCharacter(source.char32At(stop)));
        if (!whole) {
            // Steps one unit and not the pattern's length, since an overlapping match may still be
            // whole. For "a a" in "xa a a" the match at 1 fails because of the "x", yet the one at
            // 3 is good.
            from = at + 1;
            continue;
        }
        AppendUtf8(out, source, copied, start);
        out.append(c_highlightOpen);
        // Copied from the source and not from the folded text, so capitals and accents stay as
        // written.
        AppendUtf8(out, source, start, stop);
        out.append(c_highlightClose);
        // `copied` counts source units and `from` counts folded units; the two drift apart once a
        // character folds to a different length, so they must not be swapped.
        copied = stop;
        from = end;
    }
    AppendUtf8(out, source, copied, source.length());
    return out;
}

void DefinitionPopup::OnScreenEntry()
{
    const ProfileManager* profile = ProfileManager::Instance();
    // Kept as the profile gives it, while the definition language is reduced by Shown.
    // SetWordLanguage compares against this value to recognise a translation check. Without a
    // profile both are English.
    p_puzzleLanguage = profile != nullptr ? profile->GetPuzzleLanguage() : ProfileManager::PuzzleLanguages::English;
    m_definitionLanguage =
        Shown(profile != nullptr ? profile->GetDefinitionLanguage() : ProfileManager::PuzzleLanguages::English);
    // Populate has to run first, because Refresh fills the cells it makes and creates none itself.
    Populate();
    Refresh();
    // Refresh has already set the button flags; this sets them once more 0.1 s later.
    Invoke("UpdateDefinitionButtons", 0.1);
}

void DefinitionPopup::OnScreenExit() { StripGrid(); }

// Finds the nodes if their handles are empty, then removes the old cells. It runs on exit and
// again at the start of Populate, so calling it with nothing to strip is normal.
void DefinitionPopup::StripGrid()
{
    if (word_container.Get() == nullptr)
        word_container = gameObject().Find(c_container);
    if (definitionButtonEnglish.Get() == nullptr)
        definitionButtonEnglish = gameObject().Find(c_englishButton);
    if (definitionButtonSpanish.Get() == nullptr)
        definitionButtonSpanish = gameObject().Find(c_spanishButton);
    if (Engine::GameObject* container = word_container.Get()) {
        // The loop relies on Engine::Destroy lowering ChildCount at once; if removal were deferred
        // it would not end.
        while (container->ChildCount() > 0)
            Engine::Destroy(container->Child(container->ChildCount() - 1));
    }
    // No value means that no cells have been made; Populate turns this into an empty list before
    // it adds any.
    other_words.reset();
}

void DefinitionPopup::Populate()
{
    StripGrid();
    other_words.emplace();
    Engine::GameObject* container = word_container.Get();
    if (current_entry != nullptr && container != nullptr) {
        for (const auto& word : current_entry->words) {
            // Refresh repeats this test when it pairs words with cells, so the two conditions must
            // stay the same.
            if (word == nullptr || word == current_word || !word->IsNormal())
                continue;
            Engine::GameObject* cell = ScreenTemplates::Instantiate(m_cellTemplate, *container);
            if (cell == nullptr)
                break;
            cell->transform().localScale = {1.0f, 1.0f, 1.0f};
            // The handle may be empty if the template lacks the component. It still takes its
            // place in the list, and Refresh checks it before use.
            other_words->push_back(cell->GetComponent<DefinitionWordItem>());
        }
    }
    // Decided once per opening from the number of cells; Refresh changes the title's text but not
    // its visibility.
    if (Engine::GameObject* title = gameObject().Find(c_otherWordsTitle))
        title->SetActive(!other_words->empty());
}

void DefinitionPopup::Refresh()
{
    const bool spanish = m_definitionLanguage == ProfileManager::PuzzleLanguages::Spanish;
    SetText(c_otherWordsTitle, std::string(spanish ? c_otherWordsSpanish : c_otherWordsEnglish));
    if (current_word == nullptr) {
        SetText(c_word, std::string());
        SetText(c_definition, std::string());
        SetText(c_example, std::string());
        UpdateDefinitionButtons();
        return;
    }
    DictionaryManager::SingleWord& word = *current_word;
    const bool ownLanguage = Shown(word.language) == m_definitionLanguage;
    // An English word viewed in English shows its own letters; viewed in Spanish it shows its
    // translation, to go with the Spanish definition and example.
    const std::string headline = ownLanguage ? word.letters : word.translation;
    SetText(c_word, headline);
    FitHeadline(headline);
    const std::string& definition = spanish ? word.definition_es : word.definition_en;
    SetText(c_definition, definition);
    const std::string& example = spanish ? word.example_es : word.example_en;
    // A caption over no text reads as a fault; it shows only with its text.
    ShowNode(c_definitionLabel, !definition.empty());
    ShowNode(c_exampleLabel, !example.empty());

    // The flag guards the save: redrawing a word already viewed, as a language switch does, writes
    // nothing.
    if (!word.definition_viewed) {
        word.definition_viewed = true;
        if (const DictionaryManager* dictionary = DictionaryManager::Instance())
            dictionary->Save();
    }
    // Searches for the headline and not for word.letters, because the example is in the definition
    // language and would contain the translation.
    SetText(c_example, HighlightWord(example, headline));

    // Counts the eligible words, which is also the next cell's index. Take an entry of Normal
    // words A to D: opened on A it has 3 cells, and changing to B rebinds them to A, C and D.
    // Opened on a word that is not Normal it has 4, and changing to A fills 3 and leaves index 3
    // to be hidden.
    std::size_t bound = 0;
    if (current_entry != nullptr && other_words) {
        for (const auto& other : current_entry->words) {
            if (other == nullptr || other == current_word || !other->IsNormal())
                continue;
            if (bound >= other_words->size())
                break;
            if (DefinitionWordItem* cell = (*other_words)[bound].Get()) {
                cell->gameObject().SetActive(true);
                cell->SetWord(other);
                cell->Refresh();
            }
            // Advances even when the cell's handle is empty, which keeps later words in step with
            // their cells.
            ++bound;
        }
    }
    // Cells beyond the words left to show (the shown word was not one of the Normal words
    // the cells were made for) are hidden rather than left on an old word.
    if (other_words) {
        for (std::size_t i = bound; i < other_words->size(); ++i) {
            if (DefinitionWordItem* cell = (*other_words)[i].Get())
                cell->gameObject().SetActive(false);
        }
    }
    UpdateDefinitionButtons();
}

// Achievements compare the chosen language with the puzzle language, not with the one shown
// before, so pressing the same foreign button again reports again. A puzzle language that is
// neither English nor Spanish reports nothing.
void DefinitionPopup::SetWordLanguage(int language)
{
    const auto chosen = static_cast<ProfileManager::PuzzleLanguages>(language);
    AchievementsManager* achievements = AchievementsManager::Instance();
    if (achievements != nullptr) {
        if (chosen == ProfileManager::PuzzleLanguages::Spanish && p_puzzleLanguage == ProfileManager::PuzzleLanguages::English)
            achievements->OnTranslationCheck("EnSp");
        else if (chosen == ProfileManager::PuzzleLanguages::English &&
                 p_puzzleLanguage == ProfileManager::PuzzleLanguages::Spanish)
            achievements->OnTranslationCheck("SpEn");
    }
    m_definitionLanguage = Shown(chosen);
    Refresh();
}

// The entry and the number of cells stay as they were; Refresh rebinds the cells around the new
// word.
void DefinitionPopup::ChangeWord(std::shared_ptr<DictionaryManager::SingleWord> word)
{
    current_word = std::move(word);
    Refresh();
}

void DefinitionPopup::UpdateDefinitionButtons()
{
    // Looked up here as well, so the method does not depend on StripGrid having run first.
    if (definitionButtonEnglish.Get() == nullptr)
        definitionButtonEnglish = gameObject().Find(c_englishButton);
    if (definitionButtonSpanish.Get() == nullptr)
        definitionButtonSpanish = gameObject().Find(c_spanishButton);
    SetOnFlag(definitionButtonEnglish.Get(), m_definitionLanguage == ProfileManager::PuzzleLanguages::English);
    SetOnFlag(definitionButtonSpanish.Get(), m_definitionLanguage == ProfileManager::PuzzleLanguages::Spanish);
}

// Called by the popup's close clip at 0.18 s. Enables the first results screen found and does
// nothing when there is none.
void DefinitionPopup::EnableGameoverSceneComp()
{
    const std::vector<GameOverScreen*> screens = Engine::GameObject::FindObjectsOfType<GameOverScreen>(true);
    if (!screens.empty())
        screens.front()->SetEnabled(true);
}

void DefinitionPopup::OnButton_Close()
{
    // Two animators take part: this trigger fades the card out by 0.18 s, and the window flow's
    // trigger below starts the clip that deactivates the popup at 0.24 s.
    if (Engine::Animator* animator = gameObject().GetComponent<Engine::Animator>())
        animator->SetTrigger("to_close");
    SetMainFlowTrigger("definitionPopup_back");
}

void DefinitionPopup::SetText(std::string_view path, std::string text)
{
    if (Engine::GameObject* node = gameObject().Find(path)) {
        if (Engine::Text* label = node->GetComponent<Engine::Text>())
            label->SetText(std::move(text));
    }
}

void DefinitionPopup::ShowNode(std::string_view path, bool shown)
{
    if (Engine::GameObject* node = gameObject().Find(path))
        node->SetActive(shown);
}

void DefinitionPopup::FitHeadline(const std::string& headline)
{
    Engine::GameObject* node = gameObject().Find(c_word);
    Engine::Text* label = node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
    if (label == nullptr)
        return;
    // Read before the first SetFontSize. Reading it on later calls would take an already reduced
    // size as the base and shrink the headline again and again.
    if (m_headlineSize <= 0.0f)
        m_headlineSize = label->fontSize();
    // Four-letter words show at full size; a long translation is set smaller to fit the card.
    const int32_t letters =
        icu::UnicodeString::fromUTF8(icu::StringPiece(headline.data(), static_cast<int32_t>(headline.size())))
            .countChar32();
    // Counts code points, so "ñ" is one letter although it takes two bytes. At the built size of
    // 120, 12 letters give 120 * 9 / 12 = 90, while 9 or fewer keep 120.
    label->SetFontSize(letters > c_fullSizeLetters
                           ? m_headlineSize * static_cast<float>(c_fullSizeLetters) / static_cast<float>(letters)
                           : m_headlineSize);
}
