/*
 * Turns the dictionary's entries into sorted, filtered pages and binds the current page to a pool
 * of reusable rows. Build runs the whole chain in a fixed order: sort, filter and count pages,
 * empty the row pool, compute the page window, then make the letter buttons. Update afterwards
 * adds the missing rows and binds them through the window that RefreshScreen left behind. Paging
 * repeats only RefreshScreen and a filter change repeats UpdateFilter first, while a language
 * switch goes through Build again. An unset entries list means that no rows are wanted, which
 * keeps Update idle.
 */
#include "ui/screens/DictionaryScreen.h"

#include "core/pools/StringUtils.h"
#include "engine/anim/Animator.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/Text.h"
#include "game/settings/PerformanceTuning.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/screens/DictionaryFilterItem.h"
#include "ui/screens/DictionaryWordItem.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

// Paths are relative to the screen's own node and have to match its hierarchy; the helpers below
// silently skip a path that finds nothing.
constexpr std::string_view c_scrollRect = "ScrollRect";
constexpr std::string_view c_content = "ScrollRect/Content";
constexpr std::string_view c_allButton = "Header/ButtonHolder/AllFilterButton";
constexpr std::string_view c_collectedButton = "Header/ButtonHolder/CollectedFilterButton";
constexpr std::string_view c_englishButton = "Header/LanguageHolder/EnglishFilterButton";
constexpr std::string_view c_spanishButton = "Header/LanguageHolder/SpanishFilterButton";
constexpr std::string_view c_letterButton = "Footer/LetterFilterButton";
constexpr std::string_view c_letterLabel = "Footer/LetterFilterButton/button_off/Text";
constexpr std::string_view c_pageInfo = "Footer/PageInfo";
constexpr std::string_view c_prevButton = "Footer/PrevButton";
constexpr std::string_view c_nextButton = "Footer/NextButton";
constexpr std::string_view c_completed = "Header/completed_amount";
constexpr std::string_view c_filterScroll = "FilterPopup/Panel/ScrollRect";
constexpr std::string_view c_filterContent = "FilterPopup/Panel/ScrollRect/Content";
// A node name, not a path: PopulateFilter compares it with each child's name.
constexpr std::string_view c_filterAll = "DictionaryFilterAll";

// Folds every value other than Spanish to English, so the code after it has two cases to handle
// and the sort cache needs two slots.
ProfileManager::PuzzleLanguages Shown(ProfileManager::PuzzleLanguages language)
{
    return language == ProfileManager::PuzzleLanguages::Spanish ? ProfileManager::PuzzleLanguages::Spanish
                                                                : ProfileManager::PuzzleLanguages::English;
}

// One collator per shown language, made on first use and kept; null when ICU has none.
const icu::Collator* CollatorFor(ProfileManager::PuzzleLanguages language)
{
    static const auto make = [](const char* name) -> std::unique_ptr<icu::Collator> {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(name), status));
        // U_FAILURE is true for errors only; ICU's fallback warnings pass, so a collator from a
        // parent locale is accepted.
        if (U_FAILURE(status)) {
            Engine::Console::Warning(std::string("Dictionary: no collation for \"") + name +
                                     "\"; words are listed in byte order");
            return nullptr;
        }
        return collator;
    };
    // Both collators are made on the first call, whichever language is asked for. A null result is
    // kept as well, so a failure is logged once per language and not retried.
    static const std::unique_ptr<icu::Collator> english = make("en");
    static const std::unique_ptr<icu::Collator> spanish = make("es");
    return language == ProfileManager::PuzzleLanguages::Spanish ? spanish.get() : english.get();
}

// Converts the text to UTF-16 and returns its collation key. std::string compares its chars as
// unsigned bytes, which is the order ICU sort keys are made for.
std::string SortKey(const icu::Collator& collator, const std::string& text)
{
    const icu::UnicodeString word =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string key(32, '\0');
    // getSortKey returns the length the key needs even when the buffer is too small. A key of 40
    // bytes does not fit the first 32, so the buffer grows to 40 and the call is repeated.
    int32_t length = collator.getSortKey(word, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator.getSortKey(word, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // Cuts the unused tail so that padding takes no part in comparisons; max keeps a negative
    // length from becoming a huge size.
    key.resize(static_cast<std::size_t>(std::max(length, 0)));
    return key;
}

// The first code point of a UTF-8 text; -1 for an empty or malformed start.
UChar32 FirstCharacter(const std::string& text)
{
    if (text.empty())
        return -1;
    int32_t at = 0;
    UChar32 c = 0;
    // Reads a whole code point, not a byte: C3 91 gives U+00D1. Malformed input leaves c negative.
    U8_NEXT(text.data(), at, static_cast<int32_t>(text.size()), c);
    return c;
}

std::string LetterText(char16_t letter)
{
    if (letter == u'\0')
        return std::string();
    std::string text;
    icu::UnicodeString(static_cast<UChar>(letter)).toUTF8String(text);
    return text;
}

} // namespace

void DictionaryScreen::BindMembers(Engine::TypeBinder<DictionaryScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnButton_NextPage", &DictionaryScreen::OnButton_NextPage);
    binder.Method("OnButton_PrevPage", &DictionaryScreen::OnButton_PrevPage);
    binder.Method("OnButton_ShowFilter", &DictionaryScreen::OnButton_ShowFilter);
    binder.Method("OnButton_HideFilter", &DictionaryScreen::OnButton_HideFilter);
    binder.Method("OnButton_ClearFilter", &DictionaryScreen::OnButton_ClearFilter);
    binder.Method("OnButton_ApplyCollectedFilter", &DictionaryScreen::OnButton_ApplyCollectedFilter);
    binder.Method("OnButton_ApplyEnglishFilter", &DictionaryScreen::OnButton_ApplyEnglishFilter);
    binder.Method("OnButton_ApplySpanishFilter", &DictionaryScreen::OnButton_ApplySpanishFilter);
    binder.Field("m_rowTemplate", &DictionaryScreen::m_rowTemplate);
    binder.Field("m_letterTemplate", &DictionaryScreen::m_letterTemplate);
}

std::vector<DictionaryScreen::SortedDictionaryEntry>
DictionaryScreen::SortedWords(const DictionaryManager::EntryList& list, ProfileManager::PuzzleLanguages language)
{
    std::vector<SortedDictionaryEntry> rows;
    for (const auto& entry : list) {
        // Null entries and null words are dropped here, so later code can dereference both
        // pointers of a row without a check.
        if (entry == nullptr)
            continue;
        for (const auto& word : entry->words) {
            if (word != nullptr && word->IsNormal())
                rows.push_back({entry, word});
        }
    }
    const icu::Collator* collator = CollatorFor(Shown(language));
    if (collator == nullptr) {
        std::sort(rows.begin(), rows.end(),
                  [](const SortedDictionaryEntry& a, const SortedDictionaryEntry& b) { return a.word->letters < b.word->letters; });
        return rows;
    }
    // One sort key per word, compared as bytes: the collator runs once per word, not once
    // per comparison.
    std::vector<std::string> keys;
    keys.reserve(rows.size());
    for (const SortedDictionaryEntry& row : rows)
        keys.push_back(SortKey(*collator, row.word->letters));
    // Sorts indices instead of rows, so that keys[i] goes on belonging to rows[i]. Words CAT, ANT,
    // BEE give the order 1, 2, 0.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<SortedDictionaryEntry> sorted;
    sorted.reserve(rows.size());
    // Each index occurs once in the order, so no row is moved from twice.
    for (const std::size_t index : order)
        sorted.push_back(std::move(rows[index]));
    return sorted;
}

std::vector<DictionaryScreen::SortedDictionaryEntry>
DictionaryScreen::Filtered(const std::vector<SortedDictionaryEntry>& sorted, int filter, char16_t letter)
{
    std::vector<SortedDictionaryEntry> kept;
    for (const SortedDictionaryEntry& row : sorted) {
        // Code points are compared, so a word starting with U+00D1 does not pass for the letter N.
        // The -1 of an empty word equals no char16_t value, which drops that word too.
        if ((filter & Character) != 0 && FirstCharacter(row.word->letters) != static_cast<UChar32>(letter))
            continue;
        // The two bits are tested independently: with filter 3 a row must pass both tests, with 0
        // every row is kept.
        if ((filter & Collected) != 0 && row.word->spell_count == 0)
            continue;
        kept.push_back(row);
    }
    return kept;
}

int DictionaryScreen::PageCount(std::size_t rows, int perPage)
{
    // Guards the division against a zero page size. Otherwise a partly filled page counts as a
    // whole one: 96 rows at 96 per page give 1, 97 rows give 2.
    if (perPage <= 0 || rows == 0)
        return 0;
    return static_cast<int>(std::ceil(static_cast<float>(rows) / static_cast<float>(perPage)));
}

// Without a profile the list opens in English. Passing true drops the filter of the previous
// visit.
void DictionaryScreen::OnScreenEntry()
{
    const ProfileManager* profile = ProfileManager::Instance();
    Build(profile != nullptr ? profile->GetPuzzleLanguage() : ProfileManager::PuzzleLanguages::English, true);
}

void DictionaryScreen::RefreshDictionary(ProfileManager::PuzzleLanguages language) { Build(language, false); }

void DictionaryScreen::Build(ProfileManager::PuzzleLanguages language, bool resetFilter)
{
    currentFilterLanguage = Shown(language);
    // Stands in for a missing dictionary, so the build still runs to its end and shows an empty
    // list.
    static const DictionaryManager::EntryList c_none;
    const DictionaryManager* dictionary = DictionaryManager::Instance();
    const DictionaryManager::EntryList& list =
        dictionary != nullptr ? dictionary->GetDictionaryByLanguage(currentFilterLanguage) : c_none;
    // The order of a list only changes when the dictionary is rebuilt (new entry objects), so
    // the last sort of each language is kept and reused while its list is the same.
    SortCache& cache = m_sortCache[currentFilterLanguage == ProfileManager::PuzzleLanguages::Spanish ? 1 : 0];
    // A fresh cache holds two empty lists, so an empty dictionary list matches it and needs no
    // sort.
    if (cache.entries != list) {
        cache.entries = list;
        cache.sorted = SortedWords(list, currentFilterLanguage);
    }
    // Copied rather than moved, because the cache has to keep its sorted rows for the next build.
    sorted_dictionary = cache.sorted;
    // The page size must be set before UpdateFilter, which divides by it. An unlisted device spec
    // gets the smallest page.
    switch (PerformanceTuning::GetCurrentDeviceSpec()) {
    case PerformanceTuning::DeviceSpec::High:
        num_entries_per_page = NumEntriesPerPage_HighSpec;
        break;
    case PerformanceTuning::DeviceSpec::Standard:
        num_entries_per_page = NumEntriesPerPage_StandardSpec;
        break;
    default:
        num_entries_per_page = NumEntriesPerPage_LowSpec;
        break;
    }
    // Only the flags are reset; filter_character stays, so the letter label goes on showing the
    // last letter chosen.
    if (resetFilter)
        active_filter = None;
    // UpdateFilter sets the page count and PopulateScreen empties the pool before RefreshScreen
    // computes the window, which Update then uses for each new row.
    UpdateFilter();
    PopulateScreen();
    RefreshScreen();
    PopulateFilter();
}

void DictionaryScreen::OnScreenExit()
{
    if (Engine::GameObject* content = Content()) {
        // Destroys from the end. ChildCount is the loop's only exit, so it depends on Destroy
        // removing the child from its parent at once.
        while (content->ChildCount() > 0)
            Engine::Destroy(content->Child(content->ChildCount() - 1));
    }
    // m_sortCache is left in place, so the next entry can reuse the sort if the dictionary list is
    // the same.
    sorted_dictionary.reset();
    filtered_dictionary.reset();
    // Unset, not just empty: Update makes no rows until PopulateScreen sets the list again.
    entries.reset();
}

void DictionaryScreen::UpdateFilter()
{
    static const std::vector<SortedDictionaryEntry> c_empty;
    // After an exit, or before the first build, there is no sorted list; filtering the empty one
    // still leaves filtered_dictionary set for the size() call below.
    filtered_dictionary = Filtered(sorted_dictionary ? *sorted_dictionary : c_empty, active_filter, filter_character);

    const bool english = currentFilterLanguage == ProfileManager::PuzzleLanguages::English;
    SetOn(c_allButton, active_filter == None, active_filter != None);
    SetOn(c_englishButton, english, !english);
    SetOn(c_spanishButton, !english, english);
    // The second test looks at the whole value, not the bit: at 2 the button is on and locked, at
    // 3 it is on and can still be pressed.
    SetOn(c_collectedButton, (active_filter & Collected) != 0, active_filter != Collected);
    SetOn(c_letterButton, (active_filter & Character) != 0, true);
    // No letter chosen yet reads as an empty label, not a NUL character.
    SetText(c_letterLabel, LetterText(filter_character));

    // The new list may be shorter than the old one, so the former page index could lie past its
    // end.
    current_page_index = 0;
    page_count = PageCount(filtered_dictionary->size(), num_entries_per_page);
}

void DictionaryScreen::PopulateScreen()
{
    if (scroll_object.Get() == nullptr)
        scroll_object = gameObject().Find(c_scrollRect);
    if (Engine::GameObject* content = Content()) {
        while (content->ChildCount() > 0)
            Engine::Destroy(content->Child(content->ChildCount() - 1));
    }
    // Starts an empty pool and drops the handles of the destroyed rows. Its size, 0, is below the
    // page size, which sets Update to work.
    entries.emplace();
}

// The pointer leads into filtered_dictionary, so it must not be kept past the next UpdateFilter or
// OnScreenExit.
const DictionaryScreen::SortedDictionaryEntry* DictionaryScreen::RowAt(int index) const
{
    if (!filtered_dictionary || index < 0 || static_cast<std::size_t>(index) >= filtered_dictionary->size())
        return nullptr;
    return &(*filtered_dictionary)[static_cast<std::size_t>(index)];
}

void DictionaryScreen::RefreshScreen()
{
    const int rows = filtered_dictionary ? static_cast<int>(filtered_dictionary->size()) : 0;
    // Returns an index outside the pages to the first one; max lets index 0 stand when there are
    // no pages.
    if (current_page_index < 0 || current_page_index >= std::max(page_count, 1))
        current_page_index = 0;
    // The window is half open. With 200 rows and 96 per page, page index 2 runs from 192 to
    // min(288, 200) = 200, so 8 rows show and the other 88 are hidden.
    first_entry_index = current_page_index * num_entries_per_page;
    last_entry_index = std::min(first_entry_index + num_entries_per_page, rows);

    if (entries) {
        // The pool may still be shorter than a page. Rows made later read the same window in
        // Update, so turning a page while it fills is fine.
        for (std::size_t i = 0; i < entries->size() && static_cast<int>(i) < num_entries_per_page; ++i) {
            DictionaryWordItem* item = (*entries)[i].Get();
            // Update leaves null handles behind when the row template is unusable.
            if (item == nullptr)
                continue;
            const SortedDictionaryEntry* row = first_entry_index + static_cast<int>(i) < last_entry_index
                                                   ? RowAt(first_entry_index + static_cast<int>(i))
                                                   : nullptr;
            // Surplus rows are hidden and kept, ready for a fuller page.
            item->gameObject().SetActive(row != nullptr);
            if (row != nullptr) {
                item->SetWord(row->entry, row->word);
                item->Refresh();
            }
        }
    }

    ShowNode("EmptyText", rows == 0);
    const bool paging = page_count >= 2;
    ShowNode(c_prevButton, paging);
    ShowNode(c_nextButton, paging);
    SetText(c_pageInfo, paging ? Quendle::Core::StringUtils::Format("{0}/{1}", current_page_index + 1,
                                                                     std::max(1, page_count))
                               : std::string());

    // The counts are asked for by language alone, so the active filter does not change them. The
    // label shows found over total: 40 collected and 60 uncollected read 40/100.
    int collected = 0;
    int uncollected = 0;
    if (const DictionaryManager* dictionary = DictionaryManager::Instance())
        dictionary->GetOverallStats(collected, uncollected, currentFilterLanguage);
    SetText(c_completed, Quendle::Core::StringUtils::FormatThousandSeperator(static_cast<std::int64_t>(collected)) +
                             "/" +
                             Quendle::Core::StringUtils::FormatThousandSeperator(
                                 static_cast<std::int64_t>(collected) + uncollected));

    container_object = gameObject().Find(c_content);
    ScreenTemplates::SetVerticalScroll(gameObject().Find(c_scrollRect), 1.0f);
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject());
}

void DictionaryScreen::PopulateFilter()
{
    Engine::GameObject* content = gameObject().Find(c_filterContent);
    if (content == nullptr)
        return;
    // Counts down so that removing a child does not shift those still to be visited. The "all"
    // button is kept, which is why this loop cannot run until the content is empty.
    for (std::size_t i = content->ChildCount(); i > 0; --i) {
        Engine::GameObject& child = content->Child(i - 1);
        if (child.name() != c_filterAll)
            Engine::Destroy(child);
    }
    for (const char letter : c_filterLetters) {
        Engine::GameObject* button = ScreenTemplates::Instantiate(m_letterTemplate, *content);
        // The remaining letters use the same template, so the first failure ends the loop.
        if (button == nullptr)
            return;
        button->transform().localScale = {1.0f, 1.0f, 1.0f};
        if (DictionaryFilterItem* item = button->GetComponent<DictionaryFilterItem>()) {
            // The letters are plain ASCII, so one char is one whole UTF-16 unit.
            item->SetLetter(static_cast<char16_t>(letter));
            item->Refresh();
        }
    }
}

void DictionaryScreen::Update()
{
    UISceneBase::Update();
    // Does nothing while the screen has no pool or once the pool has reached the page size.
    // Otherwise one row is made per call, which spreads the cost of up to 96 rows over many
    // frames.
    if (!entries || static_cast<int>(entries->size()) >= num_entries_per_page)
        return;
    Engine::GameObject* content = Content();
    if (content == nullptr)
        return;
    Engine::GameObject* made = ScreenTemplates::Instantiate(m_rowTemplate, *content);
    DictionaryWordItem* item = made != nullptr ? made->GetComponent<DictionaryWordItem>() : nullptr;
    if (item == nullptr) {
        // Without a usable template no row can ever be made; stop asking every frame.
        if (made != nullptr)
            Engine::Destroy(*made);
        // Fills the pool with null handles up to the page size, so the size test above stops
        // further attempts. The next build empties the pool and tries again.
        entries->resize(static_cast<std::size_t>(num_entries_per_page));
        return;
    }
    made->transform().localScale = {1.0f, 1.0f, 1.0f};
    // Taken before push_back, so it is the new row's own slot. Slot 10 on a page starting at 96
    // shows filtered row 106.
    const int n = static_cast<int>(entries->size());
    entries->push_back(item);
    const SortedDictionaryEntry* row = n + first_entry_index < last_entry_index ? RowAt(first_entry_index + n) : nullptr;
    // On a short last page the row is still made, but hidden, so that fuller pages find it in the
    // pool.
    made->SetActive(row != nullptr);
    if (row != nullptr) {
        item->SetWord(row->entry, row->word);
        item->Refresh();
    }
}

void DictionaryScreen::OnButton_NextPage()
{
    // Wraps from the last page to the first: with 3 pages, index 2 goes to 0. With no pages the
    // index is 0 as well.
    current_page_index = current_page_index + 1 < page_count ? current_page_index + 1 : 0;
    RefreshScreen();
}

// Wraps the other way: with 3 pages, index 0 goes to 2.
void DictionaryScreen::OnButton_PrevPage()
{
    // With no page at all the index stays on the first page instead of going to -1.
    current_page_index = current_page_index - 1 >= 0 ? current_page_index - 1 : std::max(page_count - 1, 0);
    RefreshScreen();
}

void DictionaryScreen::OnButton_ShowFilter()
{
    // The scroll position and the layout are set before the trigger starts the change to the
    // pop-up.
    ScreenTemplates::SetVerticalScroll(gameObject().Find(c_filterScroll), 1.0f);
    Engine::LayoutRebuilder::ForceRebuildLayoutImmediate(gameObject());
    SetScreenTrigger("to_filter");
}

void DictionaryScreen::OnButton_HideFilter() { SetScreenTrigger("to_idle"); }

void DictionaryScreen::OnButton_ClearFilter()
{
    // Clears both flags at once. The sorted list is untouched, so filtering again is enough and
    // the existing rows are reused.
    active_filter = None;
    UpdateFilter();
    RefreshScreen();
}

void DictionaryScreen::OnButton_ApplyCollectedFilter()
{
    // Adds the flag to a letter filter already set, 1 | 2 = 3. Pressing again changes no flag but
    // does return to the first page.
    active_filter |= Collected;
    UpdateFilter();
    RefreshScreen();
}

void DictionaryScreen::OnButton_ApplyLetterFilter(char16_t letter)
{
    // Letter and flag must both be set before UpdateFilter, which reads them for the rows and for
    // the footer button.
    filter_character = letter;
    active_filter |= Character;
    UpdateFilter();
    RefreshScreen();
    SetScreenTrigger("to_idle");
}

void DictionaryScreen::OnButton_ApplyEnglishFilter()
{
    // Cleared first, because RefreshDictionary keeps the active filter; the new language therefore
    // opens with its full list.
    active_filter = None;
    RefreshDictionary(ProfileManager::PuzzleLanguages::English);
}

void DictionaryScreen::OnButton_ApplySpanishFilter()
{
    active_filter = None;
    RefreshDictionary(ProfileManager::PuzzleLanguages::Spanish);
}

Engine::GameObject* DictionaryScreen::Content()
{
    // Searches only while the handle is null. The result can still be null when the node is
    // missing, so callers check it.
    if (container_object.Get() == nullptr)
        container_object = gameObject().Find(c_content);
    return container_object.Get();
}

// Takes the lit state and the pressable state separately, because a button can be lit and still
// accept taps, as the letter button does.
void DictionaryScreen::SetOn(std::string_view path, bool on, bool interactable)
{
    Engine::GameObject* node = gameObject().Find(path);
    if (node == nullptr)
        return;
    if (Engine::Animator* animator = node->GetComponent<Engine::Animator>())
        animator->SetBool("on", on);
    if (Engine::Button* button = node->GetComponent<Engine::Button>())
        button->SetInteractable(interactable);
}

void DictionaryScreen::SetText(std::string_view path, std::string text)
{
    if (Engine::GameObject* node = gameObject().Find(path)) {
        if (Engine::Text* label = node->GetComponent<Engine::Text>())
            label->SetText(std::move(text));
    }
}

void DictionaryScreen::ShowNode(std::string_view path, bool shown)
{
    if (Engine::GameObject* node = gameObject().Find(path))
        node->SetActive(shown);
}

// Fires on the animator of the screen's own node; without one the call does nothing.
void DictionaryScreen::SetScreenTrigger(std::string_view trigger)
{
    if (Engine::Animator* animator = gameObject().GetComponent<Engine::Animator>())
        animator->SetTrigger(trigger);
}
