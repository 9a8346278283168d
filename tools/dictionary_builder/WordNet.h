#pragma once
// Reads the installed WordNet database (index.*, data.* and *.exc files) and answers, for a
// lower-case word, what the dictionary needs of it: a definition and example from the gloss
// of its most frequent sense, its lexicographer files (the categories), its sense count
// and how many of its senses the database marks as vulgar, slang or slurs. A word that is
// not a lemma is looked up through its base form with WordNet's own detachment rules and
// exception lists ("cats" answers as "cat"). Loading fails with a message on a missing or
// unreadable file; malformed lines are skipped. Read-only once loaded; any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quendle::Tools {

struct LemmaInfo {
    // The WordNet lemma that answered: the word itself or its base form.
    std::string lemma;
    bool ownLemma = false;
    std::string definition;
    std::string example;
    // Lexicographer file numbers of the first sense of each part of speech, the primary
    // part of speech (most tagged senses) first, without repeats.
    std::vector<int> lexFiles;
    int senseCount = 0;
    // Senses of the lemma the usage domains mark (vulgarism, slang; ethnic slur, disparagement).
    int vulgarOrSlangSenses = 0;
    int slurSenses = 0;
    bool firstSenseVulgarOrSlang = false;
};

class WordNet {
public:
    static std::optional<WordNet> Load(const std::filesystem::path& folder, std::string& error);

    std::optional<LemmaInfo> Lookup(std::string_view word) const;
    // True when a detachment rule or exception turns `word` into another lemma.
    bool HasBaseForm(std::string_view word) const;

    // The short category name of a lexicographer file ("noun.animal" gives "animal").
    static std::string_view CategoryName(int lexFile);

private:
    enum Pos { Noun = 0, Verb = 1, Adjective = 2, Adverb = 3, PosCount = 4 };

    struct IndexLine {
        int senseCount = 0;
        int taggedSenses = 0;
        std::vector<std::uint32_t> offsets;
    };
    struct Lemma {
        std::optional<IndexLine> byPos[PosCount];
    };
    struct Synset {
        int lexFile = -1;
        std::string_view gloss;
        // For each word of the synset (lower case): whether a usage domain marks it.
        std::vector<std::string> words;
        std::vector<std::uint8_t> vulgarOrSlang;
        std::vector<std::uint8_t> slur;
    };

    std::optional<Synset> ReadSynset(int pos, std::uint32_t offset) const;
    std::optional<std::string> BaseForm(std::string_view word) const;
    LemmaInfo Describe(const std::string& lemma, const Lemma& entry) const;

    std::unordered_map<std::string, Lemma> m_lemmas;
    std::unordered_map<std::string, std::vector<std::pair<int, std::string>>> m_exceptions;
    std::string m_data[PosCount];
    std::vector<std::uint32_t> m_vulgarOrSlangDomains;
    std::vector<std::uint32_t> m_slurDomains;
};

} // namespace Quendle::Tools
