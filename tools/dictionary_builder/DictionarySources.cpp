/*
 * Loads the sources one after another into a single DictionarySources and stops at the first that
 * fails, so `error` describes that one and no half-filled object is returned. The three word lists
 * go through ReadWordList, which filters them into sets, while FreeDict and WordNet parse their
 * own files.
 */
#include "tools/dictionary_builder/DictionarySources.h"

#include "tools/dictionary_builder/SourceFile.h"
#include "tools/dictionary_builder/Text.h"

#include <algorithm>

namespace Quendle::Tools {
namespace {

bool IsLowerCaseLetter(char32_t c)
{
    static constexpr std::u32string_view c_accented = U"áéíóúüñ";
    return (c >= U'a' && c <= U'z') || c_accented.find(c) != std::u32string_view::npos;
}

// The lines of a UTF-8 word list that hold only lower-case letters.
std::optional<std::set<std::string>> ReadWordList(const std::filesystem::path& path, std::string& error)
{
    const std::optional<std::string> content = SourceFile::Read(path, error);
    if (!content) {
        return std::nullopt;
    }
    std::set<std::string> words;
    std::string_view rest = *content;
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        const std::string_view trimmed = Text::Trim(rest.substr(0, end));
        // A last line without a newline has `end` equal to the size, so the step past the newline
        // is clamped. With "ab\ncd" the first pass removes 3 bytes and the second 2, not 3, which
        // would run past the view.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        const std::vector<char32_t> codePoints = Text::Decode(trimmed);
        // all_of holds for an empty range, so blank lines need their own test. "año" passes; "Ana"
        // and "dog's" do not.
        if (!codePoints.empty() && std::all_of(codePoints.begin(), codePoints.end(), IsLowerCaseLetter)) {
            words.emplace(trimmed);
        }
    }
    // A readable file that yields no word counts as a failed source, not as an empty list.
    if (words.empty()) {
        error = "no words read from " + path.string();
        return std::nullopt;
    }
    return words;
}

} // namespace

std::optional<DictionarySources> DictionarySources::Load(const SourcePaths& paths, std::string& error)
{
    std::optional<std::set<std::string>> english = ReadWordList(paths.englishWords, error);
    if (!english) {
        return std::nullopt;
    }
    std::optional<std::set<std::string>> common = ReadWordList(paths.englishCommon, error);
    if (!common) {
        return std::nullopt;
    }
    std::optional<std::set<std::string>> spanish = ReadWordList(paths.spanishWords, error);
    if (!spanish) {
        return std::nullopt;
    }
    std::optional<FreeDict> toSpanish = FreeDict::Load(paths.englishToSpanish, error);
    if (!toSpanish) {
        return std::nullopt;
    }
    std::optional<FreeDict> toEnglish = FreeDict::Load(paths.spanishToEnglish, error);
    if (!toEnglish) {
        return std::nullopt;
    }
    std::optional<WordNet> wordNet = WordNet::Load(paths.wordNet, error);
    if (!wordNet) {
        return std::nullopt;
    }
    // The constructor takes only the parsed dictionaries; the word sets are moved in afterwards.
    DictionarySources sources(std::move(*wordNet), std::move(*toSpanish), std::move(*toEnglish));
    sources.englishWords = std::move(*english);
    sources.englishCommon = std::move(*common);
    sources.spanishWords = std::move(*spanish);
    return sources;
}

} // namespace Quendle::Tools
