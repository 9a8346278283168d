#pragma once
// The definition popup, "Menu/DefinitionPopup": one word of the dictionary with its
// definition and example in the chosen definition language (the word's translation as the
// headline when the word belongs to the other language), the headline highlighted as a whole
// word in the example, and one cell per other Normal word of the same letter set, each of
// which can be opened in turn. Two buttons switch the language for as long as the popup is
// open (the profile's setting is never written); a look at the language that is not the
// puzzle language counts towards the translation achievements. Showing a word marks its
// definition read and saves the dictionary progress.
//
// The opener hands the popup a letter set and a word (SetEntry, or the two fields) before it
// fires "to_definitionPopup"; the entry and the word are shared with the dictionary that owns
// them. Cells are made from the stored template "Templates/DefinitionWordItem" once per
// opening and rebound on every refresh; a cell with no word left to show is hidden. The
// popup's own animator opens it when it is shown and closes it on "to_close" (its clip
// calls EnableGameoverSceneComp). Main thread only; a scene component.

#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "game/dictionary/DictionaryManager.h"
#include "online/profile/ProfileManager.h"
#include "ui/flow/UISceneBase.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}
class DefinitionWordItem;

class DefinitionPopup : public UISceneBase {
    ENGINE_COMPONENT(DefinitionPopup, "DefinitionPopup")

public:
    static constexpr std::string_view c_cellTemplate = "Templates/DefinitionWordItem";
    static constexpr std::string_view c_highlightOpen = "<color=black>";
    static constexpr std::string_view c_highlightClose = "</color>";
    static constexpr std::string_view c_otherWordsEnglish = "Other words that use these letters:";
    static constexpr std::string_view c_otherWordsSpanish = "Otras palabras que usan estas letras:";

    static void BindMembers(Engine::TypeBinder<DefinitionPopup>& binder);

    void SetEntry(std::shared_ptr<DictionaryManager::DictionaryEntry> entry,
                  std::shared_ptr<DictionaryManager::SingleWord> word);
    void OnScreenEntry();
    void OnScreenExit();
    // English 1 or Spanish 2 (anything else reads as English).
    void SetWordLanguage(int language);
    void ChangeWord(std::shared_ptr<DictionaryManager::SingleWord> word);
    void UpdateDefinitionButtons();
    void EnableGameoverSceneComp();
    void Populate();
    void Refresh();
    void StripGrid();
    // The back button: closes the popup (its own clip) and asks the window flow to leave.
    void OnButton_Close();

    // `text` with every whole-word occurrence of `word` wrapped in the highlight tags:
    // literal matching under Unicode case folding, a word boundary being any place not
    // between two word characters (letters, marks, digits, connectors). An empty word, or
    // one with nothing to match, leaves the text as it is.
    static std::string HighlightWord(std::string_view text, std::string_view word);

    Engine::Handle<Engine::GameObject> word_container;
    Engine::Handle<Engine::GameObject> definitionButtonEnglish;
    Engine::Handle<Engine::GameObject> definitionButtonSpanish;
    std::shared_ptr<DictionaryManager::DictionaryEntry> current_entry;
    std::shared_ptr<DictionaryManager::SingleWord> current_word;
    std::string m_cellTemplate = std::string(c_cellTemplate);
    std::optional<std::vector<Engine::Handle<DefinitionWordItem>>> other_words;
    ProfileManager::PuzzleLanguages m_definitionLanguage = ProfileManager::PuzzleLanguages::English;
    ProfileManager::PuzzleLanguages p_puzzleLanguage = ProfileManager::PuzzleLanguages::English;

private:
    void SetText(std::string_view path, std::string text);
    void ShowNode(std::string_view path, bool shown);
    void FitHeadline(const std::string& headline);

    static constexpr int c_fullSizeLetters = 9;
    // The headline's authored size, taken on first use.
    float m_headlineSize = 0.0f;
};
