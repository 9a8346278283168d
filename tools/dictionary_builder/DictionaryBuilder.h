#pragma once
// Builds the English and the Spanish dictionary from the installed sources: every
// four-letter word of each word list (slurs and the words of our own exclusion list left
// out), grouped into entries by their sorted letters. Each word gets its definition and
// example (WordNet, for Spanish words through their translation), its translation
// (FreeDict, either direction), categories (WordNet lexicographer files, Spanish names on
// Spanish words), a difficulty from how rare its letters are, a rarity from the frequency
// tier and sense count, and the Hidden classification when the sources mark it as vulgar
// or slang. English words without any definition are left out, except our own additions.
// The result depends only on the sources: the same sources give the same dictionary.

#include "tools/dictionary_builder/DictionarySources.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quendle::Tools {

struct BuiltWord {
    std::string letters; // upper case
    std::int32_t difficulty = 0;
    std::int32_t rarity = 0;
    std::int32_t classification = 0; // 0 Normal, 1 Hidden
    std::vector<std::string> categories;
    std::string translation; // upper case
    std::string definition_en;
    std::string example_en;
    std::string definition_es;
    std::string example_es;
    std::int32_t language = 0; // 1 English, 2 Spanish
};

struct BuiltEntry {
    std::string letters; // sorted by code point
    std::vector<BuiltWord> words;
    std::int32_t difficulty = 0;
};

struct BuildReport {
    int words = 0;
    int entries = 0;
    int hidden = 0;
    int withDefinitionEn = 0;
    int withExampleEn = 0;
    int withTranslation = 0;
    int withDefinitionEs = 0;
    int leftOutExcluded = 0;
    int leftOutWithoutDefinition = 0;
    int leftOutHiddenAlone = 0;
    int ownAdditions = 0;
    // Words kept although a sense of theirs is marked as a slur (their main sense is not).
    std::vector<std::string> slurSenseKept;
};

struct BuiltDictionary {
    std::vector<BuiltEntry> entries;
    BuildReport report;
};

class DictionaryBuilder {
public:
    explicit DictionaryBuilder(const DictionarySources& sources);

    BuiltDictionary BuildEnglish() const;
    BuiltDictionary BuildSpanish() const;

    // 50 plus, for every Normal word, difficulty + rarity - 10; never below 0 (the game's rule).
    static std::int32_t EntryDifficulty(const std::vector<BuiltWord>& words);

private:
    struct Candidate {
        std::string lower;
        BuiltWord word;
    };

    BuiltDictionary Assemble(std::vector<Candidate> candidates, std::string_view firstWord, BuildReport report) const;
    // A number written in Roman numerals ("xiii"): not a word anyone would spell.
    static bool IsRomanNumeral(std::string_view word);
    bool IsSecret(const LemmaInfo& info) const;

    const DictionarySources& m_sources;
};

} // namespace Quendle::Tools
