/*
 * Loads authored dictionaries and answers questions about an entry's words. Loading goes through
 * short-lived element assets: each parent casts its children to the expected type and moves their
 * contents out, so only plain entries and words remain in the DictionaryAsset. The queries scan
 * the word list on each call and cache nothing; CalculateDifficulty alone stores its result.
 * RegisterAssetTypes introduces both the authored and the binary form to the asset loader, so it
 * has to run before either is loaded.
 */
#include "game/dictionary/DictionaryData.h"

#include "engine/assets/AssetFields.h"
#include "engine/assets/AssetReader.h"
#include "engine/assets/DataAssetRegistry.h"
#include "engine/core/Random.h"
#include "game/dictionary/DictionaryBinary.h"
#include "game/dictionary/DictionaryBinaryFormat.h"

#include <algorithm>
#include <utility>

namespace {

using SingleWord = DictionaryModel::SingleWord;
using DictionaryEntry = DictionaryModel::DictionaryEntry;
using WordClassification = DictionaryModel::WordClassification;

// The authored forms of the nested elements; they only live while an asset loads.
class CategoryAsset : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = DictionaryAsset::c_categoryTypeName;
    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string name;

protected:
    void ReadFields(Engine::AssetFields& fields) override { fields.ReadString("name", name); }
};

class SingleWordAsset : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = DictionaryAsset::c_wordTypeName;
    std::string_view TypeName() const override { return TYPE_NAME; }

    SingleWord word;

protected:
    void ReadFields(Engine::AssetFields& fields) override
    {
        fields.ReadString("letters", word.letters);
        fields.ReadInt("difficulty", word.difficulty);
        fields.ReadInt("rarity", word.rarity);
        // The enumeration passes through a plain integer so its range is checked before the cast;
        // a refused value leaves the word's classification as it was.
        std::int32_t classification = static_cast<std::int32_t>(word.classification);
        fields.ReadInt("classification", classification);
        if (classification < 0 || classification > static_cast<std::int32_t>(WordClassification::Excluded)) {
            fields.Reject("classification", "is not 0 to 3");
            return;
        }
        word.classification = static_cast<WordClassification>(classification);

        std::vector<std::shared_ptr<Engine::DataAsset>> categories;
        fields.ReadAssetList("categories", categories);
        for (const std::shared_ptr<Engine::DataAsset>& element : categories) {
            // The cast gives null both for an empty element and for one of another type: the first
            // is skipped, the second rejects the field.
            auto* category = dynamic_cast<CategoryAsset*>(element.get());
            if (category == nullptr) {
                if (element) {
                    fields.Reject("categories", "holds an element that is not a category");
                    return;
                }
                continue;
            }
            word.categories.push_back(std::move(category->name));
        }

        fields.ReadString("translation", word.translation);
        fields.ReadString("definition_en", word.definition_en);
        fields.ReadString("example_en", word.example_en);
        fields.ReadString("definition_es", word.definition_es);
        fields.ReadString("example_es", word.example_es);
        std::int32_t language = static_cast<std::int32_t>(word.language);
        fields.ReadInt("language", language);
        if (language < 0 || language > static_cast<std::int32_t>(ProfileManager::PuzzleLanguages::Both)) {
            fields.Reject("language", "is not 0 to 3");
            return;
        }
        word.language = static_cast<ProfileManager::PuzzleLanguages>(language);
        fields.ReadInt("spell_count", word.spell_count);
        fields.ReadBool("definition_viewed", word.definition_viewed);
    }
};

class DictionaryEntryAsset : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = DictionaryAsset::c_entryTypeName;
    std::string_view TypeName() const override { return TYPE_NAME; }

    // Made up front so ReadFields can fill it in place; DictionaryAsset::ReadFields later moves
    // the pointer out, leaving null here.
    std::shared_ptr<DictionaryEntry> entry = std::make_shared<DictionaryEntry>();

protected:
    void ReadFields(Engine::AssetFields& fields) override
    {
        fields.ReadString("letters", entry->letters);
        std::vector<std::shared_ptr<Engine::DataAsset>> words;
        fields.ReadAssetList("words", words);
        for (const std::shared_ptr<Engine::DataAsset>& element : words) {
            auto* word = dynamic_cast<SingleWordAsset*>(element.get());
            if (word == nullptr) {
                if (element) {
                    fields.Reject("words", "holds an element that is not a word");
                    return;
                }
                continue;
            }
            entry->words.push_back(std::make_shared<SingleWord>(std::move(word->word)));
        }
        fields.ReadInt("difficulty", entry->difficulty);
        fields.ReadInt("fail_count", entry->fail_count);
    }
};

// A shuffled copy of the word list: each position from the first swaps with a uniformly
// random position at or after it.
std::vector<std::shared_ptr<SingleWord>> ShuffledWords(const std::vector<std::shared_ptr<SingleWord>>& words)
{
    // Copies the pointers, not the words: the entry keeps its own order, and a word picked from
    // the copy is still the entry's own.
    std::vector<std::shared_ptr<SingleWord>> copy = words;
    const int count = static_cast<int>(copy.size());
    for (int i = 0; i < count; ++i) {
        std::swap(copy[static_cast<std::size_t>(i)], copy[static_cast<std::size_t>(Engine::Random::Range(i, count))]);
    }
    return copy;
}

} // namespace

// A deep copy: each word is duplicated, so changing spell_count or definition_viewed on the copy
// leaves the original alone. Both loaders leave no null slots in `words`, which the dereference
// here relies on.
std::shared_ptr<DictionaryEntry> DictionaryEntry::Clone() const
{
    auto copy = std::make_shared<DictionaryEntry>();
    copy->letters = letters;
    copy->difficulty = difficulty;
    copy->fail_count = fail_count;
    copy->words.reserve(words.size());
    for (const std::shared_ptr<SingleWord>& word : words) {
        copy->words.push_back(std::make_shared<SingleWord>(*word));
    }
    return copy;
}

// Starts at 50 and moves by how far each normal word's difficulty plus rarity lies from 10: words
// of 8 + 6 and 3 + 2 give 50 + 4 - 5 = 49. Other words add nothing, so an entry without normal
// words gets 50.
void DictionaryEntry::CalculateDifficulty()
{
    // Summed in 64 bits so that authored extremes cannot overflow before the clamp.
    std::int64_t sum = 50;
    for (const std::shared_ptr<SingleWord>& word : words) {
        if (word->IsNormal()) {
            sum += static_cast<std::int64_t>(word->difficulty) + word->rarity - 10;
        }
    }
    difficulty = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX));
}

bool DictionaryEntry::ContainsEdgy() const
{
    return std::any_of(words.begin(), words.end(),
                       [](const auto& word) { return word->classification == WordClassification::Hidden; });
}

// Tests for the absence of normal words, not for Hidden ones, so it is not a stricter
// ContainsEdgy: an empty entry answers true here and false there.
bool DictionaryEntry::OnlyContainsEdgy() const
{
    return std::none_of(words.begin(), words.end(), [](const auto& word) { return word->IsNormal(); });
}

bool DictionaryEntry::ContainsUnlocked() const
{
    return std::any_of(words.begin(), words.end(), [](const auto& word) { return word->spell_count > 0; });
}

bool DictionaryEntry::ContainsNew() const
{
    return std::any_of(words.begin(), words.end(), [](const auto& word) {
        return word->IsNormal() && word->spell_count > 0 && !word->definition_viewed;
    });
}

// After the shuffle, the first normal word found is a random one. Without normal words the choice
// falls on a random word of another kind, so an entry with words does not answer null.
std::shared_ptr<SingleWord> DictionaryEntry::GetRandomWordNonEdgy() const
{
    const std::vector<std::shared_ptr<SingleWord>> shuffled = ShuffledWords(words);
    if (shuffled.empty()) {
        return nullptr;
    }
    auto normal = std::find_if(shuffled.begin(), shuffled.end(), [](const auto& word) { return word->IsNormal(); });
    return normal != shuffled.end() ? *normal : shuffled.front();
}

std::shared_ptr<SingleWord> DictionaryEntry::GetLeastObscureWordNonEdgy() const
{
    const std::vector<std::shared_ptr<SingleWord>> shuffled = ShuffledWords(words);
    if (shuffled.empty()) {
        return nullptr;
    }
    std::shared_ptr<SingleWord> best;
    for (const std::shared_ptr<SingleWord>& word : shuffled) {
        // The strict comparison keeps the first of equally low rarities, and the shuffle makes
        // that first one random: rarities 4, 2, 2 give either of the 2s.
        if (word->IsNormal() && (!best || word->rarity < best->rarity)) {
            best = word;
        }
    }
    return best ? best : shuffled.front();
}

// An exact, case-sensitive comparison; among duplicates the first in list order wins. The result
// is the entry's own word, so changes made through it show in the entry.
std::shared_ptr<SingleWord> DictionaryEntry::GetWord(std::string_view word_ref) const
{
    for (const std::shared_ptr<SingleWord>& word : words) {
        if (word->letters == word_ref) {
            return word;
        }
    }
    return nullptr;
}

// Looks for a normal word still at zero spells. Words of other kinds never hold an entry back, and
// an entry without normal words counts as collected.
bool DictionaryEntry::GetCollected() const
{
    return std::none_of(words.begin(), words.end(),
                        [](const auto& word) { return word->IsNormal() && word->spell_count == 0; });
}

int DictionaryEntry::GetWordCountNormal() const
{
    return static_cast<int>(std::count_if(words.begin(), words.end(), [](const auto& word) { return word->IsNormal(); }));
}

void DictionaryAsset::RegisterAssetTypes()
{
    Engine::DataAssetRegistry::Register<DictionaryAsset>();
    Engine::DataAssetRegistry::Register<DictionaryEntryAsset>();
    Engine::DataAssetRegistry::Register<SingleWordAsset>();
    Engine::DataAssetRegistry::Register<CategoryAsset>();
    // The magic is passed with its explicit length because the array has no terminating zero; the
    // view stays valid since c_magic has static storage.
    Engine::AssetReader::RegisterBinaryFormat(
        std::string_view(reinterpret_cast<const char*>(DictionaryBinaryFormat::c_magic.data()),
                         DictionaryBinaryFormat::c_magic.size()),
        &DictionaryBinary::DecodeAsset);
}

// Replaces whatever Entries held before. After a rejection the list keeps just the entries that
// came ahead of the refused element.
void DictionaryAsset::ReadFields(Engine::AssetFields& fields)
{
    std::vector<std::shared_ptr<Engine::DataAsset>> authored;
    fields.ReadAssetList("Entries", authored);
    Entries.clear();
    Entries.reserve(authored.size());
    for (const std::shared_ptr<Engine::DataAsset>& element : authored) {
        auto* entry = dynamic_cast<DictionaryEntryAsset*>(element.get());
        if (entry == nullptr) {
            if (element) {
                fields.Reject("Entries", "holds an element that is not a dictionary entry");
                return;
            }
            continue;
        }
        Entries.push_back(std::move(entry->entry));
    }
}
