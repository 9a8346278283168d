/*
 * Turns the WordNet text files into in-memory maps and answers word queries from them. Load fills
 * the lemma and exception maps, keeps each data file as raw text and then collects the synset
 * offsets of the usage domains. A lookup settles on the word itself or a base form, and Describe
 * walks that lemma's offsets while ReadSynset parses the addressed lines on demand. The domain
 * lists have to be sorted before a synset is read, since its pointers are matched by binary
 * search. Part-of-speech numbers index the name table, the rules and the per-part arrays alike, so
 * their order must agree.
 */
#include "tools/dictionary_builder/WordNet.h"

#include "tools/dictionary_builder/SourceFile.h"
#include "tools/dictionary_builder/Text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace Quendle::Tools {
namespace {

// The position is the part-of-speech number of the Pos enum; the name completes the file names
// that Load opens.
constexpr std::array<std::string_view, 4> c_posNames = {"noun", "verb", "adj", "adv"};

// Short names of the lexicographer files, by file number. The adjective and adverb files
// describe no topic, so they share the plain "description" and "manner".
constexpr std::array<std::string_view, 45> c_categoryNames = {
    "description", "description", "manner", "general", "act", "animal", "artifact", "attribute",
    "body", "cognition", "communication", "event", "feeling", "food", "group", "location",
    "motive", "object", "person", "phenomenon", "plant", "possession", "process", "quantity",
    "relation", "shape", "state", "substance", "time", "body", "change", "cognition",
    "communication", "competition", "consumption", "contact", "creation", "emotion", "motion",
    "perception", "possession", "social", "stative", "weather", "description"};

// Swaps `suffix` for `ending` and proposes the result as a lemma of part of speech `pos`: {0,
// "ies", "y"} turns "berries" into the noun "berry".
struct Rule {
    int pos;
    std::string_view suffix;
    std::string_view ending;
};

// WordNet's detachment rules, in the order it applies them.
constexpr std::array<Rule, 20> c_rules = {{
    {0, "s", ""}, {0, "ses", "s"}, {0, "xes", "x"}, {0, "zes", "z"}, {0, "ches", "ch"},
    {0, "shes", "sh"}, {0, "men", "man"}, {0, "ies", "y"},
    {1, "s", ""}, {1, "ies", "y"}, {1, "es", "e"}, {1, "es", ""}, {1, "ed", "e"}, {1, "ed", ""},
    {1, "ing", "e"}, {1, "ing", ""},
    {2, "er", ""}, {2, "est", ""}, {2, "er", "e"}, {2, "est", "e"},
}};

std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string& error)
{
    return SourceFile::Read(path, error);
}

// Leading, trailing and repeated spaces give no empty tokens, so the token counts the parsers
// check stay exact. The tokens are views into the text behind `line`.
std::vector<std::string_view> Split(std::string_view line)
{
    std::vector<std::string_view> tokens;
    std::size_t start = 0;
    while (start < line.size()) {
        while (start < line.size() && line[start] == ' ') {
            ++start;
        }
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        if (end > start) {
            tokens.push_back(line.substr(start, end - start));
        }
        start = end;
    }
    return tokens;
}

template <class T>
bool ParseNumber(std::string_view text, T& value, int base = 10)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole token has to be used up, so "12x" fails although from_chars reads 12 from it.
    return ec == std::errc() && end == text.data() + text.size();
}

// Lines of a file, without their line ends.
template <class F>
void ForEachLine(std::string_view content, F&& visit)
{
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        visit(content.substr(start, end - start));
        // Steps over the line end; content that ends with one yields no extra empty line.
        start = end + 1;
    }
}

std::string WordOfSynset(std::string_view token)
{
    // Adjectives may carry a syntactic marker such as "(a)" or "(ip)".
    const std::size_t marker = token.find('(');
    if (marker != std::string_view::npos) {
        token = token.substr(0, marker);
    }
    std::string word(token);
    // WordNet's index lemmas are lower case, so Describe can find its lemma here only after
    // "Paris" has become "paris".
    std::transform(word.begin(), word.end(), word.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return word;
}

} // namespace

std::optional<WordNet> WordNet::Load(const std::filesystem::path& folder, std::string& error)
{
    WordNet wordNet;
    for (int pos = 0; pos < PosCount; ++pos) {
        const std::string name(c_posNames[static_cast<std::size_t>(pos)]);
        // All three files are tried before the check, so `error` names the last one that failed.
        std::optional<std::string> index = ReadFile(folder / ("index." + name), error);
        std::optional<std::string> data = ReadFile(folder / ("data." + name), error);
        std::optional<std::string> exceptions = ReadFile(folder / (name + ".exc"), error);
        if (!index || !data || !exceptions) {
            return std::nullopt;
        }
        // Kept whole and unchanged, because the offsets in the index are byte positions in this
        // text.
        wordNet.m_data[pos] = std::move(*data);

        ForEachLine(*index, [&](std::string_view line) {
            // The licence text at the head of WordNet's files is indented with spaces, unlike the
            // entries.
            if (line.empty() || line.front() == ' ') {
                return;
            }
            const std::vector<std::string_view> tokens = Split(line);
            std::size_t synsets = 0;
            std::size_t pointers = 0;
            // Six fixed fields are joined by one symbol per pointer type and one offset per
            // synset. With 1 pointer and 2 synsets a line must have 9 tokens: the sense counts are
            // tokens 5 and 6, the offsets 7 and 8.
            if (tokens.size() < 6 || !ParseNumber(tokens[2], synsets) || !ParseNumber(tokens[3], pointers)
                || tokens.size() != 6 + pointers + synsets) {
                return;
            }
            IndexLine entry;
            if (!ParseNumber(tokens[4 + pointers], entry.senseCount)
                || !ParseNumber(tokens[5 + pointers], entry.taggedSenses)) {
                return;
            }
            for (std::size_t i = 6 + pointers; i < tokens.size(); ++i) {
                std::uint32_t offset = 0;
                if (!ParseNumber(tokens[i], offset)) {
                    return;
                }
                entry.offsets.push_back(offset);
            }
            // Words of several parts ("ice_cream") are never looked up, except the usage domains.
            const std::string_view lemma = tokens[0];
            if (lemma.find('_') == std::string_view::npos || lemma == "ethnic_slur") {
                // The first part of speech that has the lemma creates the entry; later files fill
                // the other slots of the same one.
                wordNet.m_lemmas[std::string(lemma)].byPos[pos] = std::move(entry);
            }
        });

        ForEachLine(*exceptions, [&](std::string_view line) {
            const std::vector<std::string_view> tokens = Split(line);
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                // The first token is the inflected form and the rest are its base forms. The map
                // is shared by the parts of speech, so a form's noun bases come before its verb
                // bases, in loading order.
                wordNet.m_exceptions[std::string(tokens[0])].emplace_back(pos, std::string(tokens[i]));
            }
        });
    }

    const auto domains = [&](std::initializer_list<std::string_view> lemmas) {
        std::vector<std::uint32_t> offsets;
        for (std::string_view lemma : lemmas) {
            auto it = wordNet.m_lemmas.find(std::string(lemma));
            // Only noun senses are taken, to match the "n" that ReadSynset requires of a domain
            // pointer.
            if (it != wordNet.m_lemmas.end() && it->second.byPos[Noun]) {
                const auto& found = it->second.byPos[Noun]->offsets;
                offsets.insert(offsets.end(), found.begin(), found.end());
            }
        }
        // ReadSynset searches these lists with binary_search, which needs them in ascending order.
        std::sort(offsets.begin(), offsets.end());
        return offsets;
    };
    wordNet.m_vulgarOrSlangDomains = domains({"vulgarism", "slang"});
    wordNet.m_slurDomains = domains({"ethnic_slur", "disparagement"});
    // An empty list would leave its senses unmarked without any sign of trouble, so loading fails
    // instead.
    if (wordNet.m_vulgarOrSlangDomains.empty() || wordNet.m_slurDomains.empty()) {
        error = "the WordNet index under " + folder.string() + " lacks its usage domains";
        return std::nullopt;
    }
    return wordNet;
}

// Parses the one data line that starts at byte `offset`, or gives none when the line does not fit
// the format. The gloss is a view into m_data, so it must not outlive that text; the words are
// copies.
std::optional<WordNet::Synset> WordNet::ReadSynset(int pos, std::uint32_t offset) const
{
    const std::string& data = m_data[pos];
    if (offset >= data.size()) {
        return std::nullopt;
    }
    std::size_t end = data.find('\n', offset);
    if (end == std::string::npos) {
        end = data.size();
    }
    const std::string_view line = std::string_view(data).substr(offset, end - offset);
    const std::size_t bar = line.find(" | ");
    const std::vector<std::string_view> tokens = Split(line.substr(0, bar));
    Synset synset;
    std::size_t words = 0;
    std::uint32_t ownOffset = 0;
    // Each line repeats its own offset, so one that lands in the middle of a line is refused. The
    // word count is hexadecimal: "0a" means 10 words, which need at least 25 tokens.
    if (tokens.size() < 4 || !ParseNumber(tokens[0], ownOffset) || ownOffset != offset
        || !ParseNumber(tokens[1], synset.lexFile) || !ParseNumber(tokens[3], words, 16)
        || tokens.size() < 5 + 2 * words) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < words; ++i) {
        synset.words.push_back(WordOfSynset(tokens[4 + 2 * i]));
    }
    synset.vulgarOrSlang.assign(words, 0);
    synset.slur.assign(words, 0);

    std::size_t pointers = 0;
    // Each word takes two tokens, itself and a lexical id, so with 2 words the pointer count is
    // token 8.
    const std::size_t first = 4 + 2 * words;
    if (!ParseNumber(tokens[first], pointers) || tokens.size() < first + 1 + 4 * pointers) {
        return std::nullopt;
    }
    for (std::size_t p = 0; p < pointers; ++p) {
        const std::size_t at = first + 1 + 4 * p;
        std::uint32_t target = 0;
        // A pointer is four tokens: symbol, target offset, part of speech and the source and
        // target word numbers. The symbol ";u" stands for a usage domain; other pointers are
        // passed over.
        if (tokens[at] != ";u" || tokens[at + 2] != "n" || !ParseNumber(tokens[at + 1], target)) {
            continue;
        }
        const bool vulgar = std::binary_search(m_vulgarOrSlangDomains.begin(), m_vulgarOrSlangDomains.end(), target);
        const bool slur = std::binary_search(m_slurDomains.begin(), m_slurDomains.end(), target);
        if (!vulgar && !slur) {
            continue;
        }
        // "0000" marks the whole synset; otherwise the first two hex digits name the word.
        std::size_t source = 0;
        if (tokens[at + 3].size() != 4 || !ParseNumber(tokens[at + 3].substr(0, 2), source, 16)) {
            continue;
        }
        for (std::size_t w = 0; w < words; ++w) {
            // "0200" marks just the second word, at index 1, while "0000" marks them all.
            if (source == 0 || source == w + 1) {
                synset.vulgarOrSlang[w] |= vulgar ? 1 : 0;
                synset.slur[w] |= slur ? 1 : 0;
            }
        }
    }
    if (bar != std::string_view::npos) {
        synset.gloss = Text::Trim(line.substr(bar + 3));
    }
    return synset;
}

// Tries the exception list first, so irregular forms win over the suffix rules. Each candidate
// must differ from the word and be a lemma of the matching part of speech: for "foxes" the rule
// "s" proposes "foxe", and if that is no lemma, "xes" goes on to propose "fox". Adverbs have no
// rules and resolve through exceptions alone.
std::optional<std::string> WordNet::BaseForm(std::string_view word) const
{
    const auto hasPos = [&](const std::string& lemma, int pos) {
        auto it = m_lemmas.find(lemma);
        return it != m_lemmas.end() && it->second.byPos[pos].has_value();
    };
    if (auto it = m_exceptions.find(std::string(word)); it != m_exceptions.end()) {
        for (const auto& [pos, base] : it->second) {
            if (base != word && hasPos(base, pos)) {
                return base;
            }
        }
    }
    for (const Rule& rule : c_rules) {
        // The strict size test leaves at least one letter in front of the suffix, so the rule for
        // "men" does not apply to the word "men" itself.
        if (word.size() > rule.suffix.size() && word.ends_with(rule.suffix)) {
            std::string base(word.substr(0, word.size() - rule.suffix.size()));
            base += rule.ending;
            if (base != word && hasPos(base, rule.pos)) {
                return base;
            }
        }
    }
    return std::nullopt;
}

bool WordNet::HasBaseForm(std::string_view word) const
{
    return BaseForm(word).has_value();
}

std::optional<LemmaInfo> WordNet::Lookup(std::string_view word) const
{
    if (auto it = m_lemmas.find(std::string(word)); it != m_lemmas.end()) {
        LemmaInfo info = Describe(it->first, it->second);
        info.ownLemma = true;
        return info;
    }
    const std::optional<std::string> base = BaseForm(word);
    if (!base) {
        return std::nullopt;
    }
    // The key is sure to exist, since BaseForm returns only lemmas it has found in the map.
    // ownLemma stays false, which tells the caller that a base form answered.
    return Describe(*base, m_lemmas.at(*base));
}

LemmaInfo WordNet::Describe(const std::string& lemma, const Lemma& entry) const
{
    std::vector<int> order;
    for (int pos = 0; pos < PosCount; ++pos) {
        if (entry.byPos[pos] && !entry.byPos[pos]->offsets.empty()) {
            order.push_back(pos);
        }
    }
    // Ties keep the order noun, verb, adjective, adverb. With 2, 5 and 2 tagged senses for noun,
    // verb and adjective, the verb leads and the noun comes second.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return entry.byPos[a]->taggedSenses > entry.byPos[b]->taggedSenses;
    });

    LemmaInfo info;
    info.lemma = lemma;
    bool primarySense = true;
    for (int pos : order) {
        bool firstOfPos = true;
        for (std::uint32_t offset : entry.byPos[pos]->offsets) {
            // Counted before the synset is read, so one that cannot be parsed still counts as a
            // sense but adds no marks, category or text.
            ++info.senseCount;
            const std::optional<Synset> synset = ReadSynset(pos, offset);
            if (!synset) {
                continue;
            }
            const auto word = std::find(synset->words.begin(), synset->words.end(), lemma);
            const std::size_t at = static_cast<std::size_t>(word - synset->words.begin());
            // When the lemma is not among the words, `at` equals their count, so the end test has
            // to come before the indexing.
            const bool vulgar = word != synset->words.end() && synset->vulgarOrSlang[at] != 0;
            const bool slur = word != synset->words.end() && synset->slur[at] != 0;
            info.vulgarOrSlangSenses += vulgar ? 1 : 0;
            info.slurSenses += slur ? 1 : 0;
            // The flag clears on the first synset that could be read, not necessarily the first
            // one listed.
            if (primarySense) {
                info.firstSenseVulgarOrSlang = vulgar;
                primarySense = false;
            }
            if (firstOfPos) {
                if (std::find(info.lexFiles.begin(), info.lexFiles.end(), synset->lexFile) == info.lexFiles.end()) {
                    info.lexFiles.push_back(synset->lexFile);
                }
                firstOfPos = false;
            }
            // The first sense with a non-empty definition supplies both texts, so the example
            // belongs to the same gloss. The gloss `a small pet; "the cat sat"` gives "a small
            // pet" and "the cat sat"; without a closing quote the example stays empty.
            if (info.definition.empty()) {
                // The gloss is a definition followed by examples in double quotes.
                const std::size_t quote = synset->gloss.find('"');
                std::string_view definition = synset->gloss.substr(0, quote);
                while (!definition.empty() && (definition.back() == ';' || definition.back() == ' ')) {
                    definition.remove_suffix(1);
                }
                info.definition = Text::ToUtf8(Text::Trim(definition));
                if (!info.definition.empty() && quote != std::string_view::npos) {
                    const std::size_t close = synset->gloss.find('"', quote + 1);
                    if (close != std::string_view::npos) {
                        info.example = Text::ToUtf8(Text::Trim(synset->gloss.substr(quote + 1, close - quote - 1)));
                    }
                }
            }
        }
    }
    return info;
}

std::string_view WordNet::CategoryName(int lexFile)
{
    // Numbers outside the table, such as -1 or 45, get the neutral name instead of reading past
    // its ends.
    if (lexFile < 0 || static_cast<std::size_t>(lexFile) >= c_categoryNames.size()) {
        return "general";
    }
    return c_categoryNames[static_cast<std::size_t>(lexFile)];
}

} // namespace Quendle::Tools
