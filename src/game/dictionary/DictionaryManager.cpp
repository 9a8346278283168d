/*
 * Builds three puzzle lists (English, Spanish and the two combined) from deep copies of the loaded
 * assets, then deals puzzles from them and tracks the player's progress. A reload clones the
 * assets, trims and adjusts the current list from remote settings, reads saved progress and last
 * sorts that list and derives its difficulty bounds. StartGameMode fills an active pool,
 * GetDictionaryEntry takes entries out of it, and OnGameEnd files the dealt ones so that the next
 * start can leave them out. Entries are shared between the lists, the pool and the history, so a
 * progress change made through one shows in the others.
 */
#include "game/dictionary/DictionaryManager.h"

#include "engine/assets/DataAssets.h"
#include "engine/core/Console.h"
#include "engine/core/Random.h"
#include "game/settings/RemoteConfigSettings.h"
#include "storage/DictionaryValue.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <unordered_set>

namespace {

using Quendle::Core::Storage::DictionaryValue;
using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;

// The characters the debug switch looks for: the special letters of Spanish.
constexpr std::array<std::string_view, 6> c_spanishSpecialLetters = {"Ñ", "Á", "É", "Í", "Ó", "Ú"};

// A static list gives callers a reference that stays valid, so an unknown id can be answered
// without a null or a dangling temporary.
const DictionaryManager::EntryList& EmptyList()
{
    static const DictionaryManager::EntryList s_empty;
    return s_empty;
}

// Swaps each position with one drawn from itself and the positions after it, so a settled position
// is not touched again. The upper end of Range has to be exclusive here, because count itself is
// past the last index.
void ShuffleInPlace(DictionaryManager::EntryList& list)
{
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
        std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(Engine::Random::Range(i, count))]);
    }
}

// Stability matters: entries of equal difficulty keep the order they came in, which lets
// RestockDictionary shuffle first and still have random order among equals after sorting. The
// lambda dereferences both sides, so the list must hold no null entries.
void SortByDifficulty(DictionaryManager::EntryList& list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a->difficulty < b->difficulty; });
}

// The dictionary entry stored under `key` when it is one.
std::shared_ptr<DictionaryValue> StoredDictionary(std::string_view key)
{
    std::shared_ptr<DictionaryValue> entry;
    if (!KeyValueStorage::TryGetKeyValue(key, entry)) {
        return nullptr;
    }
    return entry;
}

// A stored value read as T by the store's conversion rules; `fallback` when it is absent or
// does not convert.
template <typename T>
T StoredAs(const DictionaryValue* stored, std::string_view key, T fallback)
{
    if (stored == nullptr) {
        return fallback;
    }
    const Value* value = stored->Get(key);
    if (value == nullptr) {
        return fallback;
    }
    // A stored value that fails to convert costs only its own count or flag; the rest of the load
    // carries on.
    try {
        return static_cast<T>(*value);
    } catch (const std::exception&) {
        return fallback;
    }
}

} // namespace

// ---- Building ----

void DictionaryManager::Initialise()
{
    DictionaryAsset::RegisterAssetTypes();
    std::shared_ptr<DictionaryAsset> english = Engine::DataAssets::Load<DictionaryAsset>(c_englishAssetName);
    std::shared_ptr<DictionaryAsset> spanish = Engine::DataAssets::Load<DictionaryAsset>(c_spanishAssetName);
    if (!english) {
        Engine::Console::Error("DictionaryManager: the English dictionary did not load; its list stays empty");
    }
    if (!spanish) {
        Engine::Console::Error("DictionaryManager: the Spanish dictionary did not load; its list stays empty");
    }
    // Either pointer may be null here; ReloadDictionaryWithConfig puts an empty asset in its
    // place, so one missing language does not stop the other from loading.
    Initialise(std::move(english), std::move(spanish));
}

// Keeps both assets as the unmodified source for every later reload. The history of played entries
// is dropped as well, since it refers to entry objects of the lists being replaced.
void DictionaryManager::Initialise(std::shared_ptr<const DictionaryAsset> english,
                                   std::shared_ptr<const DictionaryAsset> spanish)
{
    for (EntryList& list : m_dictionary) {
        list.clear();
    }
    m_previousDictionaries.clear();
    m_dictionaryAssetEnglish = std::move(english);
    m_dictionaryAssetSpanish = std::move(spanish);
    ReloadDictionaryWithConfig();
}

// Copies down to the word objects, so overrides, removals and progress counts never reach the
// source asset. Each entry is dereferenced unchecked, so the asset must hold no null slots.
std::shared_ptr<DictionaryAsset> DictionaryManager::CloneDictionary(const DictionaryAsset& base_asset)
{
    auto copy = std::make_shared<DictionaryAsset>();
    copy->Entries.reserve(base_asset.Entries.size());
    for (const std::shared_ptr<DictionaryEntry>& entry : base_asset.Entries) {
        copy->Entries.push_back(entry->Clone());
    }
    return copy;
}

// Turns a word into the form in which entries store their letters: upper case, sorted by code
// point. "Leap" becomes "LEAP" and then "AELP", the same key as for "pale". "año" becomes "AOÑ",
// because Ñ has a higher code point than O. The root locale keeps the result independent of the
// device language.
std::string DictionaryManager::LetterSetKey(std::string_view word)
{
    icu::UnicodeString upper = icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
    upper.toUpper(icu::Locale::getRoot());
    std::vector<UChar32> codePoints;
    codePoints.reserve(static_cast<std::size_t>(upper.length()));
    // Steps by whole code points, since a character outside the basic plane takes two UTF-16 units
    // and would be torn apart by a plain increment.
    for (int32_t i = 0; i < upper.length(); i = upper.moveIndex32(i, 1)) {
        codePoints.push_back(upper.char32At(i));
    }
    std::sort(codePoints.begin(), codePoints.end());
    icu::UnicodeString sorted;
    for (UChar32 codePoint : codePoints) {
        sorted.append(codePoint);
    }
    std::string key;
    sorted.toUTF8String(key);
    return key;
}

// Drops only this list's reference to the first match, so the entry lives on in any other list
// that shares it. Letters that are not found leave the list unchanged.
void DictionaryManager::RemoveFirstEntry(EntryList& list, std::string_view letters)
{
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry->letters == letters; });
    if (found != list.end()) {
        list.erase(found);
    }
}

// Pairs words[i] with values[i] and writes the value to the member that `field` points to, so one
// routine serves both difficulty and rarity. A word whose entry is not in the list is skipped,
// which covers entries removed just before.
void DictionaryManager::ApplyOverrides(EntryList& list, const std::vector<std::string>& words,
                                       const std::vector<std::string>& values, std::int32_t SingleWord::*field,
                                       std::string_view what)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string key = LetterSetKey(words[i]);
        const auto entry = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->letters == key; });
        if (entry == list.end()) {
            continue;
        }
        const std::shared_ptr<SingleWord> word = (*entry)->GetWord(words[i]);
        // The values list may be shorter than the words list: with three words and two values, the
        // third word keeps what it has.
        if (!word || values.size() <= i) {
            continue;
        }
        const std::optional<std::int32_t> value = RemoteConfigSettings::ParseInt(values[i]);
        if (!value) {
            Engine::Console::Warning("DictionaryManager: the " + std::string(what) + " override of " + words[i] +
                                     " is not a whole number; the word keeps its value");
            continue;
        }
        (*word).*field = *value;
        (*entry)->CalculateDifficulty();
    }
}

// Starts from fresh clones each time, so overrides from an earlier configuration do not linger or
// pile up. Progress is reset and read back from storage, so counts not yet saved are lost on a
// reload; call Save first to keep them.
void DictionaryManager::ReloadDictionaryWithConfig()
{
    const std::shared_ptr<DictionaryAsset> english =
        m_dictionaryAssetEnglish ? CloneDictionary(*m_dictionaryAssetEnglish) : std::make_shared<DictionaryAsset>();
    const std::shared_ptr<DictionaryAsset> spanish =
        m_dictionaryAssetSpanish ? CloneDictionary(*m_dictionaryAssetSpanish) : std::make_shared<DictionaryAsset>();
    m_dictionary[0] = std::move(english->Entries);
    m_dictionary[1] = std::move(spanish->Entries);
    EntryList& combined = m_dictionary[2];
    combined.clear();
    combined.reserve(m_dictionary[0].size() + m_dictionary[1].size());
    // The combined list takes the same pointers, not further copies, so an override or a spell
    // count set on an English or Spanish entry is seen through both lists.
    combined.insert(combined.end(), m_dictionary[0].begin(), m_dictionary[0].end());
    combined.insert(combined.end(), m_dictionary[1].begin(), m_dictionary[1].end());

    // Only the list for the player's present puzzle language is trimmed. Removing an entry from it
    // does not remove that entry from the other two lists, whereas an override changes the shared
    // entry itself.
    EntryList& current = m_dictionary[static_cast<std::size_t>(GetCurrentPuzzleID())];
    const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
    if (settings != nullptr) {
        m_currentRemoteConfigVersion = settings->CurrentRemoteConfigResourceVersion();
        // A prohibited word takes its whole puzzle with it: prohibiting "LEAP" removes the AELP
        // entry and so also "PALE" and "PLEA".
        for (const std::string& prohibited : settings->ProhibitedWordList()) {
            RemoveFirstEntry(current, LetterSetKey(prohibited));
        }
    }
    RemoveFirstEntry(current, c_removedLetters);
    if (settings != nullptr) {
        ApplyOverrides(current, settings->WordDifficultyOverrideList(), settings->WordDifficultyOverrideValueList(),
                       &SingleWord::difficulty, "difficulty");
        ApplyOverrides(current, settings->WordRarityOverrideList(), settings->WordRarityOverrideValueList(),
                       &SingleWord::rarity, "rarity");
    }
    // Must follow the overrides, because Load ends by sorting on entry difficulty and taking the
    // pool bounds from the result. The event comes last so that listeners find finished lists.
    Load();
    EventDictionaryReloadedEvent.Raise();
}

// ---- Lists ----

const DictionaryManager::EntryList& DictionaryManager::GetDictionaryByLanguage(
    ProfileManager::PuzzleLanguages language) const
{
    return m_dictionary[static_cast<std::size_t>(GetDictionaryIdByLanguage(language))];
}

// An id outside the three lists yields the shared empty list, so callers can loop over the result
// without checking the id.
const DictionaryManager::EntryList& DictionaryManager::DictionaryWithId(int id) const
{
    if (id < 0 || id >= static_cast<int>(m_dictionary.size())) {
        return EmptyList();
    }
    return m_dictionary[static_cast<std::size_t>(id)];
}

// These numbers are the positions ReloadDictionaryWithConfig fills: 0 English, 1 Spanish, 2
// combined. A language that is not set falls to English.
int DictionaryManager::GetDictionaryIdByLanguage(ProfileManager::PuzzleLanguages language)
{
    switch (language) {
    case ProfileManager::PuzzleLanguages::Both:
        return 2;
    case ProfileManager::PuzzleLanguages::Spanish:
        return 1;
    default:
        return 0;
    }
}

// Reads the profile on every call, so the answer can change between calls when the player switches
// language. Without a profile it is English.
int DictionaryManager::GetCurrentPuzzleID() const
{
    const ProfileManager* profile = ProfileManager::Instance();
    return GetDictionaryIdByLanguage(profile != nullptr ? profile->GetPuzzleLanguage()
                                                        : ProfileManager::PuzzleLanguages::English);
}

// ---- Lookups ----

namespace {

// Scans entry by entry and returns the first match in list order. In the combined list a spelling
// that exists in both languages therefore gives whichever entry stands earlier.
std::shared_ptr<DictionaryModel::DictionaryEntry> FindEntryHoldingWord(const DictionaryManager::EntryList& list,
                                                                       std::string_view word)
{
    for (const auto& entry : list) {
        if (entry->GetWord(word)) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace

std::shared_ptr<DictionaryModel::DictionaryEntry> DictionaryManager::GetSpecificDictionaryEntry(std::string_view word,
                                                                                                bool allDictionaries) const
{
    // This test comes before the tutorial case, so with allDictionaries set "PLAY" is looked up in
    // the combined list like any other word.
    if (allDictionaries) {
        return FindEntryHoldingWord(m_dictionary[2], word);
    }
    // The tutorial word is always English.
    if (word == "PLAY") {
        return FindEntryHoldingWord(m_dictionary[0], word);
    }
    return FindEntryHoldingWord(Dictionary(), word);
}

// Sees only what can still be dealt: GetDictionaryEntry erases an entry as it hands it out, so a
// dealt one is not found until a restock brings it back.
std::shared_ptr<DictionaryModel::DictionaryEntry> DictionaryManager::GetSpecificActiveDictionaryEntry(
    std::string_view word) const
{
    return FindEntryHoldingWord(m_activeDictionary, word);
}

// Compares with the entry's letters exactly as stored, so pass a key in the form LetterSetKey
// gives. For an entry stored as "AELP", the text "LEAP" finds nothing.
std::shared_ptr<DictionaryModel::DictionaryEntry> DictionaryManager::GetDictionaryEntryWithBaseWord(std::string_view word,
                                                                                                    int id) const
{
    for (const auto& entry : DictionaryWithId(id)) {
        if (entry->letters == word) {
            return entry;
        }
    }
    return nullptr;
}

std::shared_ptr<DictionaryModel::SingleWord> DictionaryManager::GetSpecificSingleWord(std::string_view word) const
{
    for (const auto& entry : Dictionary()) {
        if (std::shared_ptr<SingleWord> found = entry->GetWord(word)) {
            return found;
        }
    }
    return nullptr;
}

// Draws an entry first and a word within it second, so a word from an entry with few words comes
// up more often than one from a crowded entry. Classification is not checked, so the result need
// not be a Normal word.
std::shared_ptr<DictionaryModel::SingleWord> DictionaryManager::GetRandomWord() const
{
    const EntryList& list = Dictionary();
    if (list.empty()) {
        return nullptr;
    }
    const auto& entry = list[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
    if (entry->words.empty()) {
        return nullptr;
    }
    return entry->words[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(entry->words.size())))];
}

// A category may name two alternatives joined by an underscore: "act_acto" collects words tagged
// "act" or "acto". Pieces after the second are split off but not searched. The pieces are kept in
// members, so a call changes the manager's state, and category_list keeps its old content when the
// name has no underscore.
DictionaryManager::WordList DictionaryManager::GetAllWordsInCategory(std::string_view category, bool allDictionaries)
{
    WordList result;
    const int listIndex = allDictionaries ? 2 : GetCurrentPuzzleID();
    Engine::Console::Info("Achievement error: gameLanguageID" + std::to_string(listIndex));

    std::string searched(category);
    category_bilingual.clear();
    if (category.find('_') != std::string_view::npos) {
        category_list.clear();
        std::string_view rest = category;
        for (;;) {
            const std::size_t split = rest.find('_');
            category_list.emplace_back(rest.substr(0, split));
            if (split == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(split + 1);
        }
        searched = category_list[0];
        // Index 1 exists because this branch runs only when an underscore was found, and one
        // underscore already yields two pieces, even if one of them is empty.
        category_bilingual = category_list[1];
    }

    Engine::Console::Info("Achievement error: adding word foreach");
    bool duplicate = false;
    std::unordered_set<const SingleWord*> added;
    for (const auto& entry : m_dictionary[static_cast<std::size_t>(listIndex)]) {
        for (const auto& word : entry->words) {
            for (const std::string& wordCategory : word->categories) {
                const bool normal = wordCategory == searched;
                if (!normal && wordCategory != category_bilingual) {
                    continue;
                }
                Engine::Console::Info(std::string(normal ? "Achievement error: adding word category normal"
                                                         : "Achievement error: adding word category bilingual") +
                                      word->letters);
                // The set only notes whether a word object turned up before, for the log line at
                // the end; the word goes into the result either way.
                if (!added.insert(word.get()).second) {
                    duplicate = true;
                }
                result.push_back(word);
                // Stops at the first matching tag, so a word tagged with both alternatives is
                // added once for its entry.
                break;
            }
        }
    }
    Engine::Console::Info(std::string("Achievement error: we added a duplicate ") + (duplicate ? "True" : "False"));
    return result;
}

// ---- Puzzle selection ----

void DictionaryManager::SortAndComputeBounds()
{
    EntryList& list = m_dictionary[static_cast<std::size_t>(GetCurrentPuzzleID())];
    SortByDifficulty(list);
    m_difficultyPoolBounds.fill(0);
    if (list.empty()) {
        return;
    }
    const float n = static_cast<float>(list.size());
    const RemoteConfigSettings* settings = RemoteConfigSettings::Instance();
    const std::array<float, 4> percentages =
        settings != nullptr ? std::array<float, 4>{settings->DifficultyPoolBoundsPercentage1(),
                                                   settings->DifficultyPoolBoundsPercentage2(),
                                                   settings->DifficultyPoolBoundsPercentage3(),
                                                   settings->DifficultyPoolBoundsPercentage4()}
                            : std::array<float, 4>{0.05f, 0.1f, 0.25f, 0.5f};
    const long last = static_cast<long>(list.size()) - 1;
    for (std::size_t k = 1; k <= 4; ++k) {
        // A position past the list (a small list, or a remote percentage near 1) takes the last.
        const long position = std::clamp(static_cast<long>(std::ceil(percentages[k - 1] * n)), 0L, last);
        m_difficultyPoolBounds[k] = list[static_cast<std::size_t>(position)]->difficulty;
    }
    m_difficultyPoolBounds[5] = list.back()->difficulty;
}

// Clears the pool before stocking, because RestockDictionary appends. The history of earlier games
// counts only while the mode stays the same as in the last finished game.
void DictionaryManager::StartGameMode(GameDefines::EGameMode game_mode)
{
    m_usedWords.clear();
    m_activeDictionary.clear();
    m_currentGameMode = game_mode;
    if (m_currentGameMode != m_previousDictionariesGameMode) {
        m_previousDictionaries.clear();
    }
    RestockDictionary(true);
}

// Appends the entries that have a Normal word, so callers run it on an empty pool. The initial
// stock leaves out entries dealt in the remembered games, compared by object and not by letters. A
// later restock ignores that history, which lets a long game go on after the pool has run dry.
void DictionaryManager::RestockDictionary(bool initial_stock)
{
    if (m_currentGameMode == GameDefines::EGameMode::Normal) {
        std::unordered_set<const DictionaryEntry*> excluded;
        if (initial_stock) {
            for (const EntryList& previous : m_previousDictionaries) {
                for (const auto& entry : previous) {
                    excluded.insert(entry.get());
                }
            }
        }
        for (const auto& entry : Dictionary()) {
            if (entry->OnlyContainsEdgy() || excluded.contains(entry.get())) {
                continue;
            }
            m_activeDictionary.push_back(entry);
        }
    }
    // Shuffling before the stable sort randomises the order among entries of equal difficulty,
    // while the pool as a whole stays ascending, as the band search in GetDictionaryEntry
    // requires.
    ShuffleInPlace(m_activeDictionary);
    SortByDifficulty(m_activeDictionary);
}

// The pointer is copied before the erase, which would otherwise drop the pool's reference, and the
// loop is left at once because the erase invalidates the iterator.
std::shared_ptr<DictionaryModel::DictionaryEntry> DictionaryManager::TakeDebugSpecialEntry()
{
    for (auto it = m_activeDictionary.begin(); it != m_activeDictionary.end(); ++it) {
        const std::string& letters = (*it)->letters;
        if (std::any_of(c_spanishSpecialLetters.begin(), c_spanishSpecialLetters.end(),
                        [&](std::string_view probe) { return letters.find(probe) != std::string::npos; })) {
            std::shared_ptr<DictionaryEntry> entry = *it;
            m_activeDictionary.erase(it);
            return entry;
        }
    }
    return nullptr;
}

// Finds the band of the sorted pool that the two difficulty pools cover, draws one entry from it
// and removes it. For difficulties 10, 20, 30, 40, 50 with lo 20 and hi 40, first is 1 and count
// is 4. If 4 reaches c_minBandSize, the draw is among indexes 1 to 3 and pool_size is 3.
std::shared_ptr<DictionaryModel::DictionaryEntry> DictionaryManager::GetDictionaryEntry(int min_difficulty_pool,
                                                                                        int max_difficulty_pool,
                                                                                        int& pool_size)
{
    if (m_getSpanishSpecialWords) {
        if (std::shared_ptr<DictionaryEntry> special = TakeDebugSpecialEntry()) {
            pool_size = 0;
            return special;
        }
    }
    if (m_activeDictionary.empty()) {
        RestockDictionary(false);
    }
    pool_size = 0;
    if (m_activeDictionary.empty()) {
        Engine::Console::Error("DictionaryManager: no entry can be dealt; the dictionary holds no entry with a normal word");
        return nullptr;
    }

    const std::size_t lowPool = static_cast<std::size_t>(std::clamp(min_difficulty_pool, 0, NumDifficultyPools));
    // The upper bound of a pool is the lower bound of the next, hence the + 1. Clamping keeps
    // out-of-range pool numbers inside the bounds array.
    const std::size_t highPool = static_cast<std::size_t>(std::clamp(max_difficulty_pool + 1, 0, NumDifficultyPools));
    const std::int32_t lo = m_difficultyPoolBounds[lowPool];
    const std::int32_t hi = m_difficultyPoolBounds[highPool];

    const int size = static_cast<int>(m_activeDictionary.size());
    int count = 0;
    int first = 0;
    for (const auto& entry : m_activeDictionary) {
        // Stopping here is valid only because the pool is sorted ascending. Afterwards count is
        // the number of entries at or below hi, and first the number of those below lo.
        if (entry->difficulty > hi) {
            break;
        }
        ++count;
        if (entry->difficulty < lo) {
            ++first;
        }
    }
    int last = count;
    // The test uses everything up to hi, including entries below the band. When that is too few,
    // the range reaches upward into harder entries, but not past the end of the pool.
    if (count < c_minBandSize) {
        last = std::min(count + c_minBandSize, size);
    }
    if (first == size) {
        // Everything left lies below the band: widen it downward to the hardest entries that
        // remain, rather than reaching past the list.
        first = std::max(0, size - c_minBandSize);
    }
    pool_size = last - first;
    // An empty band with entries above it (first == last < size) deals the first entry above.
    const int position = first == last ? first : Engine::Random::Range(first, last);
    std::shared_ptr<DictionaryEntry> entry = m_activeDictionary[static_cast<std::size_t>(position)];
    m_activeDictionary.erase(m_activeDictionary.begin() + position);
    // Refilling right after the last entry goes keeps the pool stocked between calls. The entry
    // just dealt is among those put back.
    if (m_activeDictionary.empty()) {
        RestockDictionary(false);
    }
    m_usedWords.push_back(entry);
    return entry;
}

// Files this game's entries as the newest history and drops the oldest beyond the limit. The mode
// is recorded so that StartGameMode can tell whether the history still applies.
void DictionaryManager::OnGameEnd()
{
    m_previousDictionariesGameMode = m_currentGameMode;
    m_previousDictionaries.push_back(std::move(m_usedWords));
    while (m_previousDictionaries.size() > MaxPreviousDictionaries) {
        m_previousDictionaries.erase(m_previousDictionaries.begin());
    }
    m_usedWords = EntryList();
}

// ---- Progress ----

void DictionaryManager::Reset()
{
    // Combined entries are shared with the language lists and so are visited twice, which is
    // harmless as the same values are written again.
    for (const EntryList& list : m_dictionary) {
        for (const auto& entry : list) {
            entry->fail_count = 0;
            for (const auto& word : entry->words) {
                word->spell_count = 0;
                word->definition_viewed = false;
            }
        }
    }
}

// Resets first, then looks up fail counts by an entry's letters and the word values by the word's
// spelling. Anything not stored becomes 0 or false, so a first run without saved data starts
// clean.
void DictionaryManager::Load()
{
    Reset();
    const std::shared_ptr<DictionaryValue> failCounts = StoredDictionary(c_failCountKey);
    const std::shared_ptr<DictionaryValue> spellCounts = StoredDictionary(c_spellCountKey);
    const std::shared_ptr<DictionaryValue> definitionsViewed = StoredDictionary(c_definitionViewedKey);
    for (const EntryList& list : m_dictionary) {
        for (const auto& entry : list) {
            entry->fail_count = StoredAs<std::int32_t>(failCounts.get(), entry->letters, 0);
            for (const auto& word : entry->words) {
                word->spell_count = StoredAs<std::int32_t>(spellCounts.get(), word->letters, 0);
                word->definition_viewed = StoredAs<bool>(definitionsViewed.get(), word->letters, false);
            }
        }
    }
    SortAndComputeBounds();
}

// Storage keys carry no language, so a spelling found in both languages shares one record. The
// higher count and any viewed flag win: 2 finds in English and 0 in Spanish are saved as 2, and
// the next Load gives both words 2.
void DictionaryManager::Save() const
{
    std::map<std::string, std::int32_t> failCounts;
    std::map<std::string, std::int32_t> spellCounts;
    std::map<std::string, bool> definitionsViewed;
    for (const EntryList& list : m_dictionary) {
        for (const auto& entry : list) {
            auto [failCount, newSet] = failCounts.try_emplace(entry->letters, entry->fail_count);
            if (!newSet) {
                failCount->second = std::max(failCount->second, entry->fail_count);
            }
            for (const auto& word : entry->words) {
                auto [spellCount, newWord] = spellCounts.try_emplace(word->letters, word->spell_count);
                if (!newWord) {
                    spellCount->second = std::max(spellCount->second, word->spell_count);
                }
                auto [viewed, newViewed] = definitionsViewed.try_emplace(word->letters, word->definition_viewed);
                if (!newViewed) {
                    viewed->second = viewed->second || word->definition_viewed;
                }
            }
        }
    }
    KeyValueStorage::SetDictionary(c_failCountKey, failCounts);
    KeyValueStorage::SetDictionary(c_spellCountKey, spellCounts);
    KeyValueStorage::SetDictionary(c_definitionViewedKey, definitionsViewed);
}

// Counts only Normal words, so Hidden, Forbidden and Excluded ones do not hold back completion. A
// word found several times still counts once.
void DictionaryManager::GetOverallStats(int& collected_words, int& uncollected_words,
                                        ProfileManager::PuzzleLanguages language) const
{
    collected_words = 0;
    uncollected_words = 0;
    for (const auto& entry : GetDictionaryByLanguage(language)) {
        for (const auto& word : entry->words) {
            if (!word->IsNormal()) {
                continue;
            }
            if (word->spell_count != 0) {
                ++collected_words;
            } else {
                ++uncollected_words;
            }
        }
    }
}

// A fraction, not a percentage: 30 found and 90 missing give 0.25. The casts come before the
// division, which would otherwise be done in whole numbers.
float DictionaryManager::GetCompletionEn() const
{
    int collected = 0;
    int uncollected = 0;
    GetOverallStats(collected, uncollected, ProfileManager::PuzzleLanguages::English);
    return static_cast<float>(collected) / static_cast<float>(collected + uncollected);
}

float DictionaryManager::GetCompletionSp() const
{
    int collected = 0;
    int uncollected = 0;
    GetOverallStats(collected, uncollected, ProfileManager::PuzzleLanguages::Spanish);
    return static_cast<float>(collected) / static_cast<float>(collected + uncollected);
}

// Looks at the current list only and stops at the first entry with something new; an empty list
// gives false.
bool DictionaryManager::GetAnyNewWords() const
{
    const EntryList& list = Dictionary();
    return std::any_of(list.begin(), list.end(), [](const auto& entry) { return entry->ContainsNew(); });
}

// Marks words of every classification and sets higher counts back to 1. The change stays in memory
// until Save runs.
void DictionaryManager::DebugCollectAllWords(int dicId)
{
    for (const auto& entry : DictionaryWithId(dicId)) {
        for (const auto& word : entry->words) {
            word->spell_count = 1;
        }
    }
}

void DictionaryManager::DebugCollectRandomWords(int amount, int dicId)
{
    WordList candidates;
    for (const auto& entry : DictionaryWithId(dicId)) {
        for (const auto& word : entry->words) {
            if (word->spell_count == 0) {
                candidates.push_back(word);
            }
        }
    }
    // Caps the request at what is left: asking for 5 with 3 unfound words marks all 3. A negative
    // amount marks none.
    const int picks = std::min(amount, static_cast<int>(candidates.size()));
    for (int i = 0; i < picks; ++i) {
        const auto position = static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(candidates.size())));
        candidates[position]->spell_count = 1;
        // Taking the picked word out keeps it from being drawn again, so each round marks a
        // different word.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(position));
    }
}
