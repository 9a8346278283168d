#pragma once
// The dictionary screen, "Menu/Dictionary": every Normal word of one puzzle language in the
// language's alphabetical order, a page at a time, one row per word; found words show their
// letters, a "new" mark until their definition is read and one circle per Normal word of
// their letter set. The list can be narrowed to found words, to words that begin with one
// letter, or both, and switched between English and Spanish; a tap on a found word opens the
// definition popup.
//
// Entering builds the sorted list (ICU collation of the shown language); the rows of a page
// are made lazily, one per frame, from the stored template "Templates/DictionaryWordItem"
// and reused across filter and page changes; leaving destroys them and drops the lists.
// Every index into the lists is checked, so no button order or stale page can reach past
// them. Rows and lists share the dictionary's entries and words (the dictionary owns them).
// Nodes are found by the paths below under the screen. Main thread only; a scene component.

#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "game/dictionary/DictionaryManager.h"
#include "online/profile/ProfileManager.h"
#include "ui/flow/UISceneBase.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
}
class DictionaryWordItem;

class DictionaryScreen : public UISceneBase {
    ENGINE_COMPONENT(DictionaryScreen, "DictionaryScreen")

public:
    struct SortedDictionaryEntry {
        std::shared_ptr<DictionaryManager::DictionaryEntry> entry;
        std::shared_ptr<DictionaryManager::SingleWord> word;
    };

    // Flags: 3 is both filters at once.
    enum ActiveFilter : int { None = 0, Character = 1, Collected = 2 };

    static constexpr int NumEntriesPerPage_HighSpec = 96;
    static constexpr int NumEntriesPerPage_StandardSpec = 60;
    static constexpr int NumEntriesPerPage_LowSpec = 36;
    static constexpr std::string_view c_rowTemplate = "Templates/DictionaryWordItem";
    static constexpr std::string_view c_letterTemplate = "Templates/DictionaryFilterItem";
    static constexpr std::string_view c_filterLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

    static void BindMembers(Engine::TypeBinder<DictionaryScreen>& binder);

    void OnScreenEntry();
    void OnScreenExit();

    void OnButton_NextPage();
    void OnButton_PrevPage();
    void OnButton_ShowFilter();
    void OnButton_HideFilter();
    void OnButton_ClearFilter();
    void OnButton_ApplyCollectedFilter();
    void OnButton_ApplyLetterFilter(char16_t letter);
    void OnButton_ApplyEnglishFilter();
    void OnButton_ApplySpanishFilter();

    // Rebuilds the list for English 1 or Spanish 2 (the filter stays).
    void RefreshDictionary(ProfileManager::PuzzleLanguages language);
    ProfileManager::PuzzleLanguages GetCurrentFilterLanguage() const { return currentFilterLanguage; }

    // The Normal words of `entries`, in the alphabetical order of `language` (English 1 or
    // Spanish 2; ICU collation for that language, byte order when ICU has no collator).
    static std::vector<SortedDictionaryEntry> SortedWords(const DictionaryManager::EntryList& entries,
                                                          ProfileManager::PuzzleLanguages language);
    // The rows of `sorted` that pass `filter`, in order: a Character filter compares the
    // word's first character with `letter` exactly; a Collected filter keeps found words.
    static std::vector<SortedDictionaryEntry> Filtered(const std::vector<SortedDictionaryEntry>& sorted, int filter,
                                                       char16_t letter);
    // ceil(rows / per page), 0 for no rows.
    static int PageCount(std::size_t rows, int perPage);

    void UpdateFilter();
    void PopulateScreen();
    void RefreshScreen();
    void PopulateFilter();

    std::string m_rowTemplate = std::string(c_rowTemplate);
    std::string m_letterTemplate = std::string(c_letterTemplate);
    Engine::Handle<Engine::GameObject> scroll_object;
    Engine::Handle<Engine::GameObject> container_object;
    std::optional<std::vector<SortedDictionaryEntry>> sorted_dictionary;
    std::optional<std::vector<SortedDictionaryEntry>> filtered_dictionary;
    std::optional<std::vector<Engine::Handle<DictionaryWordItem>>> entries;
    ProfileManager::PuzzleLanguages currentFilterLanguage = ProfileManager::PuzzleLanguages::English;
    int current_page_index = 0;
    int page_count = 0;
    int num_entries_per_page = NumEntriesPerPage_LowSpec;
    int first_entry_index = 0;
    int last_entry_index = 0;
    int active_filter = None;
    char16_t filter_character = u'\0';

protected:
    void Update() override;

private:
    void Build(ProfileManager::PuzzleLanguages language, bool resetFilter);
    void SetOn(std::string_view path, bool on, bool interactable);
    void SetText(std::string_view path, std::string text);
    void ShowNode(std::string_view path, bool shown);
    void SetScreenTrigger(std::string_view trigger);
    Engine::GameObject* Content();
    // The filtered row at `index`, or null outside the list.
    const SortedDictionaryEntry* RowAt(int index) const;

    struct SortCache {
        DictionaryManager::EntryList entries;
        std::vector<SortedDictionaryEntry> sorted;
    };
    // English and Spanish.
    std::array<SortCache, 2> m_sortCache;
};
