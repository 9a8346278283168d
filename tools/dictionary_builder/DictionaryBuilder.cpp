#include "tools/dictionary_builder/DictionaryBuilder.h"

#include "tools/dictionary_builder/OwnWords.h"
#include "tools/dictionary_builder/Text.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <utility>

namespace Quendle::Tools {
namespace {

constexpr std::int32_t c_english = 1;
constexpr std::int32_t c_spanish = 2;
constexpr std::int32_t c_hidden = 1;

// Spanish words carry the Spanish names of their translation's categories.
constexpr std::array<std::pair<std::string_view, std::string_view>, 39> c_spanishCategoryNames = {{
    {"act", "acción"}, {"animal", "animal"}, {"artifact", "artefacto"}, {"attribute", "atributo"},
    {"body", "cuerpo"}, {"change", "cambio"}, {"cognition", "conocimiento"},
    {"communication", "comunicación"}, {"competition", "competición"}, {"consumption", "consumo"},
    {"contact", "contacto"}, {"creation", "creación"}, {"description", "descripción"},
    {"emotion", "emoción"}, {"event", "suceso"}, {"feeling", "sentimiento"}, {"food", "comida"},
    {"general", "general"}, {"group", "grupo"}, {"location", "lugar"}, {"manner", "modo"},
    {"motion", "movimiento"}, {"motive", "motivo"}, {"object", "objeto"}, {"perception", "percepción"},
    {"person", "persona"}, {"phenomenon", "fenómeno"}, {"plant", "planta"}, {"possession", "posesión"},
    {"process", "proceso"}, {"quantity", "cantidad"}, {"relation", "relación"}, {"secret", "secreto"},
    {"shape", "forma"}, {"social", "social"}, {"state", "estado"}, {"stative", "existencia"},
    {"substance", "sustancia"}, {"time", "tiempo"},
}};

// The category of a Spanish word whose translation WordNet does not know.
constexpr std::string_view c_spanishFallbackCategory = "varios";

std::string_view SpanishCategoryName(std::string_view english)
{
    for (const auto& [from, to] : c_spanishCategoryNames) {
        if (from == english) {
            return to;
        }
    }
    return c_spanishFallbackCategory;
}

// Categories of a word from its lemma's lexicographer files, without repeats.
std::vector<std::string> CategoriesOf(const LemmaInfo& info, bool spanish)
{
    std::vector<std::string> categories;
    for (int lexFile : info.lexFiles) {
        const std::string_view english = WordNet::CategoryName(lexFile);
        std::string name(spanish ? SpanishCategoryName(english) : english);
        if (std::find(categories.begin(), categories.end(), name) == categories.end()) {
            categories.push_back(std::move(name));
        }
    }
    return categories;
}

bool IsAscii(std::string_view word)
{
    return std::all_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Fewer senses mean a less familiar word: 0 for six or more senses, up to 6 for none.
std::int32_t SenseRarity(const LemmaInfo* info)
{
    const int senses = info == nullptr ? 0 : std::min(info->senseCount, 6);
    return 6 - senses;
}

// The translation of `word` among `candidates` (in dictionary order): the first that is a
// single word of `vocabulary` and that `back` translates to `word` again, else the first
// that is a word of `vocabulary` at all. The round trip picks the main sense ("caso" gives
// "case", not "affair").
std::string ChooseTranslation(const std::string& word, const std::vector<std::string>* candidates,
                              const std::set<std::string>& vocabulary, const FreeDict& back)
{
    if (candidates == nullptr) {
        return {};
    }
    std::string first;
    for (const std::string& candidate : *candidates) {
        if (!vocabulary.contains(candidate)) {
            continue;
        }
        const std::vector<std::string>* again = back.Translations(candidate);
        if (again != nullptr && std::find(again->begin(), again->end(), word) != again->end()) {
            return candidate;
        }
        if (first.empty()) {
            first = candidate;
        }
    }
    return first;
}

// For each word of `vocabulary` that some headword of `dictionary` translates to: the first
// such headword (in index order) that is itself in `headwords`.
std::map<std::string, std::string> ReverseTranslations(const FreeDict& dictionary, const std::set<std::string>& headwords,
                                                        const std::set<std::string>& vocabulary)
{
    std::map<std::string, std::string> reverse;
    for (const FreeDict::Entry& entry : dictionary.Entries()) {
        if (!headwords.contains(entry.headword)) {
            continue;
        }
        for (const std::string& translation : entry.translations) {
            if (vocabulary.contains(translation)) {
                reverse.try_emplace(translation, entry.headword);
            }
        }
    }
    return reverse;
}

} // namespace

DictionaryBuilder::DictionaryBuilder(const DictionarySources& sources) : m_sources(sources) {}

std::int32_t DictionaryBuilder::EntryDifficulty(const std::vector<BuiltWord>& words)
{
    std::int64_t sum = 50;
    for (const BuiltWord& word : words) {
        if (word.classification == 0) {
            sum += static_cast<std::int64_t>(word.difficulty) + word.rarity - 10;
        }
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX));
}

bool DictionaryBuilder::IsRomanNumeral(std::string_view word)
{
    // A numeral in its standard form reads back to the same letters; real words made of the
    // same letters ("dill", "mild", "mill") do not.
    static constexpr std::array<std::pair<int, std::string_view>, 13> c_numerals = {{
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"},
    }};
    int value = 0;
    std::string_view rest = word;
    for (const auto& [amount, letters] : c_numerals) {
        while (rest.starts_with(letters)) {
            value += amount;
            rest.remove_prefix(letters.size());
        }
    }
    if (word.empty() || !rest.empty()) {
        return false;
    }
    std::string written;
    for (const auto& [amount, letters] : c_numerals) {
        for (; value >= amount; value -= amount) {
            written += letters;
        }
    }
    return written == word;
}

bool DictionaryBuilder::IsSecret(const LemmaInfo& info) const
{
    // Only words whose own main sense, or at least a third of their senses, the sources mark;
    // a plural such as "legs" is judged by the word it comes from, not by its own lemma.
    if (!info.ownLemma || info.vulgarOrSlangSenses == 0 || m_sources.wordNet.HasBaseForm(info.lemma)) {
        return false;
    }
    return info.firstSenseVulgarOrSlang || 3 * info.vulgarOrSlangSenses >= info.senseCount;
}

BuiltDictionary DictionaryBuilder::BuildEnglish() const
{
    const std::map<std::string, std::string> reverse = ReverseTranslations(
        m_sources.spanishToEnglish, m_sources.spanishWords, m_sources.englishWords);

    BuildReport report;
    std::vector<Candidate> candidates;
    for (const std::string& word : m_sources.englishWords) {
        if (word.size() != 4 || !IsAscii(word)) {
            continue;
        }
        if (OwnWords::IsExcluded(word)) {
            ++report.leftOutExcluded;
            continue;
        }
        const std::optional<LemmaInfo> info = m_sources.wordNet.Lookup(word);
        if (!info || info->definition.empty()) {
            ++report.leftOutWithoutDefinition;
            continue;
        }
        if (IsRomanNumeral(word)) {
            // "xiii" is a number written in letters, not a word anyone would spell.
            ++report.leftOutExcluded;
            continue;
        }
        if (info->slurSenses > 0) {
            report.slurSenseKept.push_back(word);
        }

        Candidate candidate;
        candidate.lower = word;
        BuiltWord& built = candidate.word;
        built.letters = Text::Upper(word);
        built.language = c_english;
        built.definition_en = info->definition;
        built.example_en = info->example;
        built.categories = CategoriesOf(*info, false);
        if (IsSecret(*info)) {
            built.classification = c_hidden;
            built.categories.insert(built.categories.begin(), std::string(OwnWords::c_secretCategory));
        }
        std::string translation = ChooseTranslation(word, m_sources.englishToSpanish.Translations(word),
                                                    m_sources.spanishWords, m_sources.spanishToEnglish);
        if (translation.empty()) {
            if (auto it = reverse.find(word); it != reverse.end()) {
                translation = it->second;
            }
        }
        built.translation = Text::Upper(translation);
        // Words beyond the small list of common words are less familiar, and so are
        // inflected forms whose definition is their base word's.
        built.rarity = (m_sources.englishCommon.contains(word) ? 0 : 6) + SenseRarity(&*info) / 2
            + (info->ownLemma ? 0 : 1);
        candidates.push_back(std::move(candidate));
    }

    for (const OwnWords::OwnWord& own : OwnWords::c_englishAdditions) {
        const bool present = std::any_of(candidates.begin(), candidates.end(),
                                         [&](const Candidate& c) { return c.lower == own.word; });
        if (present) {
            continue;
        }
        Candidate candidate;
        candidate.lower = std::string(own.word);
        candidate.word.letters = Text::Upper(own.word);
        candidate.word.language = c_english;
        candidate.word.definition_en = std::string(own.definition);
        candidate.word.example_en = std::string(own.example);
        candidate.word.categories = {std::string(own.category)};
        candidate.word.translation = Text::Upper(own.translation);
        candidate.word.rarity = (m_sources.englishCommon.contains(candidate.lower) ? 0 : 6) + SenseRarity(nullptr) / 2;
        candidates.push_back(std::move(candidate));
        ++report.ownAdditions;
    }
    return Assemble(std::move(candidates), OwnWords::c_firstEnglishWord, std::move(report));
}

BuiltDictionary DictionaryBuilder::BuildSpanish() const
{
    const std::map<std::string, std::string> reverse = ReverseTranslations(
        m_sources.englishToSpanish, m_sources.englishWords, m_sources.spanishWords);

    BuildReport report;
    std::vector<Candidate> candidates;
    for (const std::string& word : m_sources.spanishWords) {
        if (Text::Length(word) != 4) {
            continue;
        }
        if (OwnWords::IsExcluded(word)) {
            ++report.leftOutExcluded;
            continue;
        }
        // A direct translation is a sign of a familiar word; one found only in the other
        // direction less so, and none at all least.
        std::int32_t sourceRarity = 0;
        std::string translation = ChooseTranslation(word, m_sources.spanishToEnglish.Translations(word),
                                                    m_sources.englishWords, m_sources.englishToSpanish);
        for (const OwnWords::OwnTranslation& own : OwnWords::c_spanishTranslations) {
            if (translation.empty() && own.word == word) {
                translation = std::string(own.translation);
                ++report.ownAdditions;
            }
        }
        if (translation.empty()) {
            sourceRarity = 3;
            if (auto it = reverse.find(word); it != reverse.end()) {
                translation = it->second;
            } else {
                sourceRarity = 6;
            }
        }
        const std::optional<LemmaInfo> info =
            translation.empty() ? std::nullopt : m_sources.wordNet.Lookup(translation);

        Candidate candidate;
        candidate.lower = word;
        BuiltWord& built = candidate.word;
        built.letters = Text::Upper(word);
        built.language = c_spanish;
        built.translation = Text::Upper(translation);
        if (info) {
            built.definition_en = info->definition;
            built.example_en = info->example;
            built.categories = CategoriesOf(*info, true);
            // A translation carries only its main sense over, so only that sense counts here.
            if (IsSecret(*info) && info->firstSenseVulgarOrSlang) {
                built.classification = c_hidden;
                built.categories.insert(built.categories.begin(),
                                        std::string(SpanishCategoryName(OwnWords::c_secretCategory)));
            }
        }
        if (built.categories.empty()) {
            built.categories.emplace_back(c_spanishFallbackCategory);
        }
        built.rarity = sourceRarity + SenseRarity(info ? &*info : nullptr);
        candidates.push_back(std::move(candidate));
    }
    return Assemble(std::move(candidates), OwnWords::c_firstSpanishWord, std::move(report));
}

BuiltDictionary DictionaryBuilder::Assemble(std::vector<Candidate> candidates, std::string_view firstWord,
                                            BuildReport report) const
{
    // Letter weights from how often each letter occurs in this language's words: the most
    // frequent letter weighs 0, the rarest 12. Integer arithmetic keeps the output exact.
    std::map<char32_t, int> counts;
    for (const Candidate& candidate : candidates) {
        for (char32_t c : Text::Decode(candidate.lower)) {
            ++counts[c];
        }
    }
    std::vector<std::pair<char32_t, int>> ranked(counts.begin(), counts.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::map<char32_t, int> weights;
    const int last = std::max<int>(1, static_cast<int>(ranked.size()) - 1);
    for (std::size_t rank = 0; rank < ranked.size(); ++rank) {
        weights[ranked[rank].first] = static_cast<int>(rank) * 12 / last;
    }

    std::map<std::string, std::vector<Candidate>> groups;
    for (Candidate& candidate : candidates) {
        int weight = 0;
        for (char32_t c : Text::Decode(candidate.lower)) {
            weight += weights[c];
        }
        candidate.word.difficulty = weight / 4;
        groups[Text::LetterSet(candidate.word.letters)].push_back(std::move(candidate));
    }

    BuiltDictionary dictionary;
    dictionary.report = std::move(report);
    for (auto& [letters, group] : groups) {
        const bool hasNormal = std::any_of(group.begin(), group.end(),
                                           [](const Candidate& c) { return c.word.classification == 0; });
        if (!hasNormal) {
            // A set without a Normal word is never dealt, so its secret words could never be found.
            dictionary.report.leftOutHiddenAlone += static_cast<int>(group.size());
            continue;
        }
        std::stable_sort(group.begin(), group.end(), [&](const Candidate& a, const Candidate& b) {
            const auto key = [&](const Candidate& c) {
                return std::make_tuple(c.lower != firstWord, c.word.classification, c.word.rarity, c.lower);
            };
            return key(a) < key(b);
        });
        BuiltEntry entry;
        entry.letters = letters;
        for (Candidate& candidate : group) {
            BuildReport& r = dictionary.report;
            ++r.words;
            r.hidden += candidate.word.classification == c_hidden ? 1 : 0;
            r.withDefinitionEn += candidate.word.definition_en.empty() ? 0 : 1;
            r.withExampleEn += candidate.word.example_en.empty() ? 0 : 1;
            r.withTranslation += candidate.word.translation.empty() ? 0 : 1;
            r.withDefinitionEs += candidate.word.definition_es.empty() ? 0 : 1;
            entry.words.push_back(std::move(candidate.word));
        }
        entry.difficulty = EntryDifficulty(entry.words);
        dictionary.entries.push_back(std::move(entry));
    }
    dictionary.report.entries = static_cast<int>(dictionary.entries.size());
    return dictionary;
}

} // namespace Quendle::Tools
