#pragma once
// The game's word lists, the choice of the next puzzle and the player's progress through the
// words.
//
// A single-instance scene component (found or created on first use, kept across scene
// loads). It holds three lists of shared entries: English (index 0), Spanish (1) and the
// two together (2, the same entry objects, English first). Each build deep-copies the two
// packaged assets (which are never changed), trims the list of the current game language
// with the remote settings (prohibited letter sets, the set "AEPR", difficulty and rarity
// overrides), reads the stored progress into all three lists, sorts the current list and
// computes its difficulty pool bounds, then raises EventDictionaryReloadedEvent. Entries of
// an earlier build stay alive while anything still holds them.
//
// Puzzle selection keeps the entries that may still be dealt this game (sorted by
// difficulty), the ones dealt, and those of the last two finished games (by identity), which
// the first stock of a game leaves out. A band holding no entry deals the first entry above
// it; when everything left lies below the band, the band widens downward to the hardest
// entries left; an empty list is refilled; a pick never reaches past the list.
//
// Progress is stored under "de" (fail counts by letter set), "dw" (spell counts by word) and
// "dd" (definition viewed, by word). A word or letter set present in both languages shares
// one key and is saved with its best progress (largest counts, viewed in either).
// Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "game/dictionary/DictionaryData.h"
#include "game/dictionary/GameDefines.h"
#include "online/profile/ProfileManager.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DictionaryManager : public Quendle::Core::Singleton<DictionaryManager>, public DictionaryModel {
    ENGINE_COMPONENT(DictionaryManager, "DictionaryManager")

public:
    using EntryList = std::vector<std::shared_ptr<DictionaryEntry>>;
    using WordList = std::vector<std::shared_ptr<SingleWord>>;
    using DictionaryReloadedEvent = Engine::Event<>;

    static constexpr std::string_view c_englishAssetName = "dictionary_built_english";
    static constexpr std::string_view c_spanishAssetName = "dictionary_built_spanish";
    static constexpr std::string_view c_failCountKey = "de";
    static constexpr std::string_view c_spellCountKey = "dw";
    static constexpr std::string_view c_definitionViewedKey = "dd";
    static constexpr std::string_view c_removedLetters = "AEPR";
    static constexpr int NumDifficultyPools = 5;
    static constexpr std::size_t MaxPreviousDictionaries = 2;
    // Fewer candidates than this in a band widen it by as many entries above it.
    static constexpr int c_minBandSize = 5;

    // ---- Building ----

    // Empties the lists and the previous-games record, loads the two packaged assets by name
    // (a missing one is logged and builds as an empty list), then builds.
    void Initialise();
    // The same with assets in hand (tests, benchmarks and tools).
    void Initialise(std::shared_ptr<const DictionaryAsset> english, std::shared_ptr<const DictionaryAsset> spanish);
    void ReloadDictionaryWithConfig();
    // New entry and word objects with the same values.
    static std::shared_ptr<DictionaryAsset> CloneDictionary(const DictionaryAsset& base_asset);

    const std::optional<std::string>& CurrentRemoteConfigVersion() const { return m_currentRemoteConfigVersion; }
    void SetCurrentRemoteConfigVersion(std::optional<std::string> version)
    {
        m_currentRemoteConfigVersion = std::move(version);
    }

    DictionaryReloadedEvent EventDictionaryReloadedEvent;

    // ---- Lists ----

    // The list of the current game language.
    const EntryList& Dictionary() const { return m_dictionary[static_cast<std::size_t>(GetCurrentPuzzleID())]; }
    // English 1 -> English list, Spanish 2 -> Spanish list, 3 -> both; anything else English.
    const EntryList& GetDictionaryByLanguage(ProfileManager::PuzzleLanguages language) const;
    // 0 English, 1 Spanish, 2 both; an id outside 0..2 answers an empty list.
    const EntryList& DictionaryWithId(int id) const;
    static int GetDictionaryIdByLanguage(ProfileManager::PuzzleLanguages language);
    // The index of the current game language's list, from the profile's puzzle language.
    int GetCurrentPuzzleID() const;
    int GetGameLanguage() const { return GetCurrentPuzzleID(); }

    // ---- Lookups (exact text comparisons; first match in list order, or null) ----

    std::shared_ptr<DictionaryEntry> GetSpecificDictionaryEntry(std::string_view word, bool allDictionaries) const;
    std::shared_ptr<DictionaryEntry> GetSpecificActiveDictionaryEntry(std::string_view word) const;
    std::shared_ptr<DictionaryEntry> GetDictionaryEntryWithBaseWord(std::string_view word, int id) const;
    std::shared_ptr<SingleWord> GetSpecificSingleWord(std::string_view word) const;
    // A random word of a random entry of the current list; null when there is none.
    std::shared_ptr<SingleWord> GetRandomWord() const;
    // The words with `category` (or, for "A_B", with A or B) among their categories; writes
    // its progress lines to the console.
    WordList GetAllWordsInCategory(std::string_view category, bool allDictionaries);

    // The upper-case, code-point-sorted letter set of `word` (the key of an entry).
    static std::string LetterSetKey(std::string_view word);

    // ---- Puzzle selection ----

    void StartGameMode(GameDefines::EGameMode game_mode);
    // An entry of the band from the lower bound of pool min_difficulty_pool to the upper bound
    // of pool max_difficulty_pool, taken out of the active list; `pool_size` receives the
    // number of positions drawn from. Null only when no entry can be dealt at all.
    std::shared_ptr<DictionaryEntry> GetDictionaryEntry(int min_difficulty_pool, int max_difficulty_pool,
                                                        int& pool_size);
    void OnGameEnd();
    void RestockDictionary(bool initial_stock);

    void SetDebugSpanishSpecialWords(bool value) { m_getSpanishSpecialWords = value; }
    bool DebugSpanishSpecialWordsValue() const { return m_getSpanishSpecialWords; }

    const std::array<std::int32_t, NumDifficultyPools + 1>& DifficultyPoolBounds() const
    {
        return m_difficultyPoolBounds;
    }
    const EntryList& ActiveDictionary() const { return m_activeDictionary; }
    const EntryList& UsedWords() const { return m_usedWords; }
    const std::vector<EntryList>& PreviousDictionaries() const { return m_previousDictionaries; }
    // Replaces the active list (the round's scripted debug sequence and tests).
    void SetActiveDictionary(EntryList entries) { m_activeDictionary = std::move(entries); }
    void SetDifficultyPoolBounds(const std::array<std::int32_t, NumDifficultyPools + 1>& bounds)
    {
        m_difficultyPoolBounds = bounds;
    }

    // ---- Progress ----

    void Load();
    void Save() const;
    void Reset();
    // Counts the Normal words of one list: 3 the combined list, 2 Spanish, anything else English.
    void GetOverallStats(int& collected_words, int& uncollected_words, ProfileManager::PuzzleLanguages language) const;
    // Collected / all Normal words of the English or Spanish list; not-a-number without any.
    float GetCompletionEn() const;
    float GetCompletionSp() const;
    bool GetAnyNewWords() const;
    void DebugCollectAllWords(int dicId);
    void DebugCollectRandomWords(int amount, int dicId);

    // Scratch state of GetAllWordsInCategory, left set after each call.
    std::string category_bilingual;
    std::vector<std::string> category_list;

private:
    // Sorts the current list and computes the pool bounds from it.
    void SortAndComputeBounds();
    void RemoveFirstEntry(EntryList& list, std::string_view letters);
    void ApplyOverrides(EntryList& list, const std::vector<std::string>& words, const std::vector<std::string>& values,
                        std::int32_t SingleWord::*field, std::string_view what);
    std::shared_ptr<DictionaryEntry> TakeDebugSpecialEntry();

    std::array<EntryList, 3> m_dictionary;
    std::shared_ptr<const DictionaryAsset> m_dictionaryAssetEnglish;
    std::shared_ptr<const DictionaryAsset> m_dictionaryAssetSpanish;
    std::optional<std::string> m_currentRemoteConfigVersion;

    std::array<std::int32_t, NumDifficultyPools + 1> m_difficultyPoolBounds{};
    EntryList m_activeDictionary;
    EntryList m_usedWords;
    std::vector<EntryList> m_previousDictionaries;
    GameDefines::EGameMode m_currentGameMode = GameDefines::EGameMode::NotSet;
    GameDefines::EGameMode m_previousDictionariesGameMode = GameDefines::EGameMode::NotSet;
    bool m_getSpanishSpecialWords = false;
};
