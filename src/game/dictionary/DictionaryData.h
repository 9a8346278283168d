#pragma once
// The dictionary's data model: a puzzle entry (four letters and every word spelled from
// exactly those letters), its words, and the packaged asset that lists the entries.
//
// The game ships the asset in its compact binary form (DictionaryBinary), which the asset
// loader reads once RegisterAssetTypes has run. The same asset can be written as JSON for
// review and for hand-made fixtures:
//   {"type": "DictionaryAsset", "fields": {"Entries": [ <entry>, ... ]}}
//   entry: {"type": "DictionaryManager+DictionaryEntry", "fields": {"letters": "AELP",
//           "difficulty": 40, "fail_count": 0, "words": [ <word>, ... ]}}
//   word:  {"type": "DictionaryManager+SingleWord", "fields": {"letters": "PLAY",
//           "difficulty": 0, "rarity": 0, "classification": 0,
//           "categories": [ {"type": "DictionaryManager+Category", "fields": {"name": "act"}} ],
//           "translation": "", "definition_en": "", "example_en": "", "definition_es": "",
//           "example_es": "", "language": 1, "spell_count": 0, "definition_viewed": false}}
// Absent fields keep their defaults. A classification outside 0..3 or a language other than
// 0..3 makes that word faulty (logged; its slot is dropped); an element of the wrong type in
// a list makes the whole asset faulty, so it loads as none. Empty slots are skipped.
//
// Entries and words are shared objects (std::shared_ptr): the dictionary lists, the puzzle
// selection and the achievement states may all hold the same entry, and an entry lives as
// long as any of them does. The loaded asset itself is never changed; the dictionary works on
// deep copies (Clone). Main thread only once loaded.

#include "engine/assets/DataAsset.h"
#include "online/profile/ProfileManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The dictionary's nested types; DictionaryManager derives from this, so they read as
// DictionaryManager::SingleWord and so on.
struct DictionaryModel {
    enum class WordClassification : std::int32_t { Normal = 0, Hidden = 1, Forbidden = 2, Excluded = 3 };

    struct SingleWord {
        std::string letters;
        std::int32_t difficulty = 0;
        std::int32_t rarity = 0;
        WordClassification classification = WordClassification::Normal;
        std::vector<std::string> categories;
        std::string translation;
        std::string definition_en;
        std::string example_en;
        std::string definition_es;
        std::string example_es;
        ProfileManager::PuzzleLanguages language = ProfileManager::PuzzleLanguages::NotSet;
        std::int32_t spell_count = 0;
        bool definition_viewed = false;

        bool IsNormal() const { return classification == WordClassification::Normal; }
    };

    struct DictionaryEntry {
        std::string letters;
        std::vector<std::shared_ptr<SingleWord>> words;
        std::int32_t difficulty = 0;
        std::int32_t fail_count = 0;

        // A new entry with new word objects holding the same values.
        std::shared_ptr<DictionaryEntry> Clone() const;

        // 50 plus, for every Normal word, difficulty + rarity - 10; never below 0.
        void CalculateDifficulty();
        bool ContainsEdgy() const;
        // No Normal word (also true without words).
        bool OnlyContainsEdgy() const;
        bool ContainsUnlocked() const;
        bool ContainsNew() const;
        // These three need a non-empty word list; they answer null for an empty one.
        std::shared_ptr<SingleWord> GetRandomWordNonEdgy() const;
        std::shared_ptr<SingleWord> GetLeastObscureWordNonEdgy() const;
        std::shared_ptr<SingleWord> GetWord(std::string_view word_ref) const;
        // No Normal word left unfound (true without Normal words).
        bool GetCollected() const;
        int GetWordCountNormal() const;
    };
};

class DictionaryAsset : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "DictionaryAsset";
    static constexpr std::string_view c_entryTypeName = "DictionaryManager+DictionaryEntry";
    static constexpr std::string_view c_wordTypeName = "DictionaryManager+SingleWord";
    static constexpr std::string_view c_categoryTypeName = "DictionaryManager+Category";

    DictionaryAsset() = default;

    std::string_view TypeName() const override { return TYPE_NAME; }

    // Registers this asset, its nested element types and its binary form with the asset
    // loader; idempotent.
    static void RegisterAssetTypes();

    std::vector<std::shared_ptr<DictionaryModel::DictionaryEntry>> Entries;

protected:
    void ReadFields(Engine::AssetFields& fields) override;
};
