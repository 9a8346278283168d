// Checks the dictionary assets the build generates from the installed word data against
// everything the game expects of them.

#include "game/dictionary/DictionaryData.h"

#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "tests/engine/platform/TempFolder.h"
#include "tools/dictionary_builder/OwnWords.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <sys/wait.h>

namespace {

using Entry = DictionaryModel::DictionaryEntry;
using Word = DictionaryModel::SingleWord;
using Classification = DictionaryModel::WordClassification;
using EntryList = std::vector<std::shared_ptr<Entry>>;

// Each name serves as the asset name for the loader and as the file stem of both the .bin file and
// the review .json file.
constexpr const char* c_englishName = "dictionary_built_english";
constexpr const char* c_spanishName = "dictionary_built_spanish";

// ICU holds text as UTF-16, so the loop moves by whole code points and never splits a surrogate
// pair. Ñ is two bytes in UTF-8 but one element here, which lets the tests count letters with
// size().
std::u32string CodePoints(const std::string& text)
{
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    std::u32string out;
    for (int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
        out += static_cast<char32_t>(unicode.char32At(i));
    }
    return out;
}

// The inverse of CodePoints. toUTF8String appends to its argument, so the letters collect in out.
std::string Utf8(const std::u32string& codePoints)
{
    std::string out;
    for (char32_t c : codePoints) {
        icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(out);
    }
    return out;
}

std::string Lower(const std::string& text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

std::string Upper(const std::string& text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// The order of the checks matters: the normalizer is used only if it was obtained, and status is
// read again after isNormalized may have changed it. A precomposed Á passes, while A followed by a
// combining accent does not.
bool IsNfc(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) && nfc->isNormalized(icu::UnicodeString::fromUTF8(text), status) && U_SUCCESS(status);
}

// Compares whole names exactly, so letter case counts.
bool HasCategory(const Word& word, const std::string& category)
{
    return std::find(word.categories.begin(), word.categories.end(), category) != word.categories.end();
}

// An empty answer means an empty file or a read that ended short, so callers that compare contents
// also have to check for empty.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    std::string content(static_cast<std::size_t>(std::filesystem::file_size(path, error)), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    return in && !error ? content : std::string();
}

// The generated assets, loaded once through the engine's asset loader as the game does.
class GeneratedDictionaryTest : public testing::Test {
protected:
    // Runs once for the whole suite, so the tests share these assets and must not change them. The
    // roots have to be set and the asset types registered before the first Load.
    static void SetUpTestSuite()
    {
        // Kept so that TearDownTestSuite can put them back for the suites that run after this one
        // in the same process.
        s_previousRoot = Engine::Resources::Root();
        s_previousGenerated = Engine::Resources::GeneratedRoot();
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Engine::Resources::SetGeneratedRoot(ZINDLE_GENERATED_ASSETS_DIR);
        DictionaryAsset::RegisterAssetTypes();
        s_english = Engine::DataAssets::Load<DictionaryAsset>(c_englishName);
        s_spanish = Engine::DataAssets::Load<DictionaryAsset>(c_spanishName);
    }
    static void TearDownTestSuite()
    {
        // The fixture lets go of its own references before it asks the loader to unload the
        // assets, and the roots are restored last.
        s_english.reset();
        s_spanish.reset();
        Engine::DataAssets::Unload(c_englishName);
        Engine::DataAssets::Unload(c_spanishName);
        Engine::Resources::SetRoot(s_previousRoot);
        Engine::Resources::SetGeneratedRoot(s_previousGenerated);
    }

    // A fatal failure here makes the framework skip the test body, so the tests can use both
    // assets without checking for null.
    void SetUp() override
    {
        ASSERT_TRUE(s_english) << c_englishName << " did not load from " << ZINDLE_GENERATED_ASSETS_DIR;
        ASSERT_TRUE(s_spanish) << c_spanishName << " did not load from " << ZINDLE_GENERATED_ASSETS_DIR;
    }

    struct Language {
        const char* name;
        // A reference into the loaded asset, not a copy, so a Language must not outlive s_english
        // and s_spanish.
        const EntryList& entries;
        ProfileManager::PuzzleLanguages language;
        std::u32string alphabet;
        std::string secretCategory;
    };
    // Dereferences both assets, so it may only be called once they have loaded. The Spanish
    // alphabet is the 26 plain letters plus the accented vowels, Ü and Ñ.
    static std::vector<Language> Languages()
    {
        return {
            {"English", s_english->Entries, ProfileManager::PuzzleLanguages::English,
             U"ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::string(Quendle::Tools::OwnWords::c_secretCategory)},
            {"Spanish", s_spanish->Entries, ProfileManager::PuzzleLanguages::Spanish,
             U"ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÚÜÑ", "secreto"},
        };
    }

    // Normal words of entries the game can deal (those with a Normal word).
    static std::vector<std::shared_ptr<Word>> DealableWords(const EntryList& entries)
    {
        std::vector<std::shared_ptr<Word>> words;
        for (const auto& entry : entries) {
            for (const auto& word : entry->words) {
                // An entry without a Normal word adds nothing here, so entries need no separate
                // check.
                if (word->IsNormal()) {
                    words.push_back(word);
                }
            }
        }
        return words;
    }

    // Searches in list order and answers the first entry that has the word, or null if none has.
    // On a list with the English entries first, a word found in both languages gives the English
    // entry.
    static std::shared_ptr<Entry> EntryHolding(const EntryList& entries, const std::string& word)
    {
        for (const auto& entry : entries) {
            if (entry->GetWord(word)) {
                return entry;
            }
        }
        return nullptr;
    }

    static inline std::shared_ptr<DictionaryAsset> s_english;
    static inline std::shared_ptr<DictionaryAsset> s_spanish;
    static inline std::filesystem::path s_previousRoot;
    static inline std::filesystem::path s_previousGenerated;
};

TEST_F(GeneratedDictionaryTest, EveryWordIsFourUpperCaseCodePointsOfItsEntrysSortedLetterSet)
{
    for (const Language& language : Languages()) {
        SCOPED_TRACE(language.name);
        EXPECT_GT(language.entries.size(), 1000u);
        // Both sets are made anew for each language. A letter set or word may therefore occur in
        // English and in Spanish, but only once within either.
        std::set<std::string> letterSets;
        std::set<std::string> words;
        for (const auto& entry : language.entries) {
            EXPECT_FALSE(entry->words.empty()) << entry->letters;
            EXPECT_TRUE(letterSets.insert(entry->letters).second) << "letter set twice: " << entry->letters;
            // The counters and the viewed flag below must be at their starting values, so that a
            // new game does not begin with progress already in the data.
            EXPECT_EQ(entry->fail_count, 0);
            for (const auto& word : entry->words) {
                std::u32string letters = CodePoints(word->letters);
                EXPECT_TRUE(IsNfc(word->letters)) << word->letters;
                // Counts code points, not bytes: NIÑO has four letters here though it takes five
                // bytes. The NFC check above matters for this, as a separate combining accent
                // would count as a letter.
                ASSERT_EQ(letters.size(), 4u) << word->letters;
                for (char32_t c : letters) {
                    EXPECT_NE(language.alphabet.find(c), std::u32string::npos) << word->letters;
                }
                // Sorts by code point value, which puts accented letters after Z. PLAY becomes
                // ALPY and NIÑO becomes INOÑ, and the entry must carry exactly that string.
                std::sort(letters.begin(), letters.end());
                EXPECT_EQ(Utf8(letters), entry->letters) << word->letters;
                EXPECT_TRUE(words.insert(word->letters).second) << "word twice: " << word->letters;
                EXPECT_EQ(word->language, language.language) << word->letters;
                EXPECT_EQ(word->spell_count, 0);
                EXPECT_FALSE(word->definition_viewed);
            }
        }
    }
}

TEST_F(GeneratedDictionaryTest, TutorialWordsComeFirstAndTheScriptedWordsCanBeDealt)
{
    const auto play = EntryHolding(s_english->Entries, "PLAY");
    ASSERT_TRUE(play);
    // Being in the entry is not enough; the word has to be the first in its list.
    EXPECT_EQ(play->words.front()->letters, "PLAY");
    const auto hola = EntryHolding(s_spanish->Entries, "HOLA");
    ASSERT_TRUE(hola);
    EXPECT_EQ(hola->words.front()->letters, "HOLA");
    EXPECT_FALSE(hola->words.front()->translation.empty());

    for (const char* scripted : {"YOUR", "NEXT", "MUST", "PLAY", "GAME", "HERE", "SOON"}) {
        const auto entry = EntryHolding(s_english->Entries, scripted);
        ASSERT_TRUE(entry) << scripted;
        // GetWord cannot be null here, because EntryHolding chose the entry by the same lookup.
        EXPECT_TRUE(entry->GetWord(scripted)->IsNormal()) << scripted;
    }
}

TEST_F(GeneratedDictionaryTest, CategoriesAreNamedWithoutUnderscores)
{
    for (const Language& language : Languages()) {
        SCOPED_TRACE(language.name);
        for (const auto& entry : language.entries) {
            for (const auto& word : entry->words) {
                EXPECT_FALSE(word->categories.empty()) << word->letters;
                for (const std::string& category : word->categories) {
                    EXPECT_FALSE(category.empty()) << word->letters;
                    // SecretCollection references are split at underscores in
                    // AchievementReferencesExistInTheData, so a category that contained one could
                    // never match a piece.
                    EXPECT_EQ(category.find('_'), std::string::npos) << word->letters << " " << category;
                }
            }
        }
    }
}

TEST_F(GeneratedDictionaryTest, EntryDifficultyIsTheValueItsWordsGive)
{
    for (const Language& language : Languages()) {
        SCOPED_TRACE(language.name);
        for (const auto& entry : language.entries) {
            // The recalculation works on a clone, because the entry belongs to the asset that all
            // the tests share.
            const auto recomputed = entry->Clone();
            recomputed->CalculateDifficulty();
            EXPECT_EQ(entry->difficulty, recomputed->difficulty) << entry->letters;
        }
    }
}

// The pools the game forms from the sorted list (default percentages): each must offer
// enough entries that no band is widened, and the easiest must outlast three rounds of
// openings (the running one and the two whose entries are held back).
TEST_F(GeneratedDictionaryTest, DifficultyPoolsAreLargeEnoughForTheBands)
{
    // Copies the shared pointers only; the entries themselves stay the ones in the assets.
    EntryList combined = s_english->Entries;
    combined.insert(combined.end(), s_spanish->Entries.begin(), s_spanish->Entries.end());
    const std::vector<std::pair<const char*, const EntryList*>> lists = {
        {"English", &s_english->Entries}, {"Spanish", &s_spanish->Entries}, {"both", &combined}};
    constexpr float c_percentages[] = {0.05f, 0.1f, 0.25f, 0.5f};
    constexpr std::size_t c_easiestPoolMinimum = 60;
    constexpr std::size_t c_poolMinimum = 5;

    for (const auto& [name, list] : lists) {
        SCOPED_TRACE(name);
        std::vector<int> difficulties;
        for (const auto& entry : *list) {
            if (!entry->OnlyContainsEdgy()) {
                difficulties.push_back(entry->difficulty);
            }
        }
        // The sizes match only if OnlyContainsEdgy was false for each entry, which means that no
        // entry had to be left out of the pools.
        ASSERT_EQ(difficulties.size(), list->size()) << "every entry can be dealt";
        std::sort(difficulties.begin(), difficulties.end());
        const float count = static_cast<float>(difficulties.size());
        // Starts at 0 and ends with the hardest entry. With the four percentages between them that
        // makes six bounds and five pools.
        std::vector<int> bounds = {0};
        for (float percentage : c_percentages) {
            // Rounds up to a zero-based index into the sorted values. With 1001 entries the
            // positions are 51, 101, 251 and 501.
            const auto position = static_cast<std::size_t>(std::ceil(percentage * count));
            // Keeps the index below in range. It also stops on an empty list, where position and
            // size are both 0, before back() is called.
            ASSERT_LT(position, difficulties.size());
            bounds.push_back(difficulties[position]);
        }
        bounds.push_back(difficulties.back());
        for (std::size_t k = 1; k < bounds.size(); ++k) {
            // Equal bounds would squeeze a pool down to a single difficulty value, which happens
            // when many entries share one difficulty. The first bound is 0, so the second must be
            // above it.
            EXPECT_LT(bounds[k - 1], bounds[k]) << "pool " << k - 1;
        }
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            const auto inPool = std::count_if(difficulties.begin(), difficulties.end(),
                                              [&](int d) { return d >= bounds[k] && d <= bounds[k + 1]; });
            EXPECT_GE(static_cast<std::size_t>(inPool), k == 0 ? c_easiestPoolMinimum : c_poolMinimum) << "pool " << k;
        }
    }
}

TEST_F(GeneratedDictionaryTest, DefinitionsAndTranslationsComeOnlyFromTheSources)
{
    // Counts per language the words that have each kind of text, for the percentages printed and
    // checked after the loops.
    struct Coverage {
        int words = 0;
        int definitionEn = 0;
        int exampleEn = 0;
        int translation = 0;
        int definitionEs = 0;
    };
    for (const Language& language : Languages()) {
        SCOPED_TRACE(language.name);
        const bool english = language.language == ProfileManager::PuzzleLanguages::English;
        Coverage coverage;
        for (const auto& entry : language.entries) {
            for (const auto& word : entry->words) {
                ++coverage.words;
                coverage.definitionEn += word->definition_en.empty() ? 0 : 1;
                coverage.exampleEn += word->example_en.empty() ? 0 : 1;
                coverage.translation += word->translation.empty() ? 0 : 1;
                coverage.definitionEs += word->definition_es.empty() ? 0 : 1;
                // Each English word must have a definition. A Spanish word may lack one, but an
                // English definition on it has to come with the translation that it explains.
                if (english) {
                    EXPECT_FALSE(word->definition_en.empty()) << word->letters;
                } else if (!word->definition_en.empty()) {
                    EXPECT_FALSE(word->translation.empty()) << "a definition without its translation: " << word->letters;
                }
                // Reads as "an example implies a definition": a word with neither passes, and so
                // does a definition without an example.
                EXPECT_TRUE(word->example_en.empty() || !word->definition_en.empty()) << word->letters;
                // No installed source defines words in Spanish.
                EXPECT_TRUE(word->definition_es.empty()) << word->letters;
                EXPECT_TRUE(word->example_es.empty()) << word->letters;
                const std::string& translation = word->translation;
                // A translation is a single upper-case word. An empty one passes both checks,
                // since it has no space and stays the same when upper-cased.
                EXPECT_EQ(translation.find(' '), std::string::npos) << word->letters << " " << translation;
                EXPECT_EQ(Upper(translation), translation) << word->letters;
            }
        }
        // Dividing by at least 1 gives 0 for a language without words, which then fails the floors
        // below. One word in four gives 25.0.
        const auto percent = [&](int part) { return 100.0 * part / std::max(1, coverage.words); };
        // Printed on passing runs too, so a slow drop in coverage can be seen before it reaches a
        // floor.
        std::printf("%s: %d words in %zu entries; English definitions %.1f%%, English examples %.1f%%, "
                    "translations %.1f%%, Spanish definitions %.1f%%\n",
                    language.name, coverage.words, language.entries.size(), percent(coverage.definitionEn),
                    percent(coverage.exampleEn), percent(coverage.translation), percent(coverage.definitionEs));
        // Floors well below what the sources give, so a broken reader shows.
        EXPECT_GT(percent(coverage.translation), english ? 20.0 : 10.0);
        EXPECT_GT(percent(coverage.exampleEn), english ? 30.0 : 3.0);
    }
}

TEST_F(GeneratedDictionaryTest, SecretWordsAreHiddenCategorisedAndCanBeDealt)
{
    int english = 0;
    for (const Language& language : Languages()) {
        SCOPED_TRACE(language.name);
        for (const auto& entry : language.entries) {
            for (const auto& word : entry->words) {
                const bool hidden = word->classification == Classification::Hidden;
                EXPECT_TRUE(word->IsNormal() || hidden) << word->letters;
                // Works in both directions: a hidden word without the secret category fails, and
                // so does a Normal word that has it.
                EXPECT_EQ(HasCategory(*word, language.secretCategory), hidden) << word->letters;
                if (hidden) {
                    // A hidden word needs an entry that can be dealt, or no player could ever find
                    // it.
                    EXPECT_FALSE(entry->OnlyContainsEdgy()) << "never dealt: " << word->letters;
                    english += language.language == ProfileManager::PuzzleLanguages::English ? 1 : 0;
                }
            }
        }
    }
    // Shows that the checks above met at least one hidden English word. Spanish has no such
    // minimum.
    EXPECT_GT(english, 0);
}

TEST_F(GeneratedDictionaryTest, ExcludedWordsAreLeftOut)
{
    std::set<std::string> english;
    for (const Language& language : Languages()) {
        for (const auto& entry : language.entries) {
            for (const auto& word : entry->words) {
                // Stored words are in upper case, so they are lowered before the lookup.
                EXPECT_FALSE(Quendle::Tools::OwnWords::IsExcluded(Lower(word->letters))) << language.name;
                if (language.language == ProfileManager::PuzzleLanguages::English) {
                    english.insert(word->letters);
                }
            }
        }
    }
    // Numbers written in Roman numerals are not words, but words of the same letters are.
    for (const char* numeral : {"VIII", "XIII", "XXIV", "XCII", "LXIV"}) {
        EXPECT_FALSE(english.contains(numeral)) << numeral;
    }
    // These words use only the letters of Roman numerals, so a filter that looked at the letters
    // alone would wrongly drop them. The numerals above are well formed, such as XXIV for 24.
    for (const char* word : {"MILD", "MILL", "DILL"}) {
        EXPECT_TRUE(english.contains(word)) << word;
    }
}

TEST_F(GeneratedDictionaryTest, LetterAndCollectionAchievementsHaveTheirWords)
{
    std::set<char32_t> initials;
    for (const auto& word : DealableWords(s_english->Entries)) {
        // front() needs a word that is not empty; the four-letter rule tested earlier in this
        // suite provides for that.
        initials.insert(CodePoints(word->letters).front());
    }
    for (char32_t c = U'A'; c <= U'Z'; ++c) {
        // The loop covers plain A to Z only, so the cast to char loses nothing.
        EXPECT_TRUE(initials.contains(c)) << "no dealable English word starts with " << static_cast<char>(c);
    }

    std::set<char32_t> accents;
    std::set<std::string> withEnye;
    for (const auto& word : DealableWords(s_spanish->Entries)) {
        for (char32_t c : CodePoints(word->letters)) {
            if (std::u32string_view(U"ÁÉÍÓÚ").find(c) != std::u32string_view::npos) {
                accents.insert(c);
            }
            if (c == U'Ñ') {
                withEnye.insert(word->letters);
            }
        }
    }
    // The set holds distinct letters, so 5 means that each accented vowel occurs in some dealable
    // Spanish word. Ü is not looked for.
    EXPECT_EQ(accents.size(), 5u);
    // Counts distinct words, so a word with two Ñ would count once.
    EXPECT_GE(withEnye.size(), 5u);

    std::set<std::string> englishSets;
    for (const auto& entry : s_english->Entries) {
        englishSets.insert(entry->letters);
    }
    // Compares the sorted letter strings, so the two languages may spell different words from the
    // same letters. One shared set is enough here; those that achievements name are checked in the
    // next test.
    const auto shared = std::count_if(s_spanish->Entries.begin(), s_spanish->Entries.end(),
                                      [&](const auto& entry) { return englishSets.contains(entry->letters); });
    EXPECT_GT(shared, 0);
}

// The packaged achievements name words, letter sets and categories that must exist.
TEST_F(GeneratedDictionaryTest, AchievementReferencesExistInTheData)
{
    const std::filesystem::path file = ZINDLE_SOURCE_DIR "/assets/achievements.xml";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(file.c_str()));
    EntryList combined = s_english->Entries;
    combined.insert(combined.end(), s_spanish->Entries.begin(), s_spanish->Entries.end());
    // Matches the sorted letter set and not a word: for PLAY the reference would have to be ALPY.
    const auto hasSet = [](const EntryList& entries, const std::string& letters) {
        return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e->letters == letters; });
    };

    int checked = 0;
    for (pugi::xml_node data : document.document_element().children("AchievementData")) {
        const std::string id = data.child_value("id");
        // child_value gives an empty string when the element is absent, so a definition without a
        // type matches no branch and is passed over.
        const std::string type = data.child_value("type");
        const std::string reference = data.child_value("string_data");
        SCOPED_TRACE(id);
        if (type == "WordCompletion") {
            // Here the reference is a word, and the list begins with English, so an English entry
            // is preferred over a Spanish one.
            const auto entry = EntryHolding(combined, reference);
            ASSERT_TRUE(entry) << reference;
            EXPECT_GT(entry->GetWordCountNormal(), 0);
            ++checked;
        } else if (type == "WordCompletionBilingual") {
            EXPECT_TRUE(hasSet(s_english->Entries, reference)) << reference;
            EXPECT_TRUE(hasSet(s_spanish->Entries, reference)) << reference;
            ++checked;
        } else if (type == "SecretCollection") {
            // The category, or either of the first two pieces of an "A_B" name.
            std::vector<std::string> pieces;
            std::size_t start = 0;
            // Stops after two pieces or at the last underscore. "A_B_C" gives "A" and "B" and
            // drops the rest, while "A" gives just "A".
            while (pieces.size() < 2) {
                const std::size_t end = reference.find('_', start);
                pieces.push_back(reference.substr(start, end == std::string::npos ? std::string::npos : end - start));
                if (end == std::string::npos) {
                    break;
                }
                start = end + 1;
            }
            int found = 0;
            for (const auto& entry : combined) {
                for (const auto& word : entry->words) {
                    // Adds at most 1 per word, even when the word is in both categories.
                    found += std::any_of(pieces.begin(), pieces.end(),
                                         [&](const std::string& piece) { return HasCategory(*word, piece); }) ? 1 : 0;
                }
            }
            EXPECT_GT(found, 0) << reference;
            ++checked;
        }
    }
    // Without this the test would pass on a file whose elements had other names, since the loop
    // would find nothing to check.
    EXPECT_GT(checked, 0);
}

// Runs the builder on the given source folders; answers its exit status.
int RunBuilder(const std::filesystem::path& out, const std::filesystem::path& dict, const std::filesystem::path& wordNet,
               const std::filesystem::path& dictd)
{
    // The command goes through the shell, so quotes keep a path with spaces together as one
    // argument.
    const auto quoted = [](const std::filesystem::path& path) { return "\"" + path.string() + "\""; };
    const std::string command = quoted(ZINDLE_DICTIONARY_BUILDER) + " --out " + quoted(out) + " --dict " + quoted(dict)
        + " --wordnet " + quoted(wordNet) + " --dictd " + quoted(dictd) + " > /dev/null 2>&1";
    // system answers a wait status, not the exit code itself, so the macros take it apart. A
    // builder ended by a signal gives -1, which no normal exit can give, and one that the shell
    // cannot find gives 127.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(GeneratedDictionaryTest, BuilderGivesTheSameBytesAgain)
{
    Engine::Testing::TempFolder folder;
    // Uses the installed word data and a fresh folder, so the generated assets are only read for
    // comparison. Any time stamp or unstable order in the output would show as a difference.
    ASSERT_EQ(RunBuilder(folder.Path(), ZINDLE_WORD_DATA_DICT, ZINDLE_WORD_DATA_WORDNET, ZINDLE_WORD_DATA_DICTD), 0);
    for (const char* name : {c_englishName, c_spanishName}) {
        for (const std::string& file : {std::string(name) + ".bin", "review/" + std::string(name) + ".json"}) {
            const std::string again = ReadFile(folder.Path() / file);
            // Two failed reads would both be empty and compare equal, so the new file must have
            // content first.
            EXPECT_FALSE(again.empty()) << file;
            // Compares inside EXPECT_TRUE so that a mismatch names the file without printing both
            // contents in full.
            EXPECT_TRUE(again == ReadFile(std::filesystem::path(ZINDLE_GENERATED_ASSETS_DIR) / file)) << file;
        }
    }
}

// The review JSON beside the shipped binary form holds exactly the same values.
TEST_F(GeneratedDictionaryTest, TheReviewJsonHoldsWhatTheBinaryFormHolds)
{
    for (const auto& [name, binary] : {std::pair{c_englishName, s_english}, std::pair{c_spanishName, s_spanish}}) {
        const std::filesystem::path file = std::filesystem::path(ZINDLE_GENERATED_ASSETS_DIR) / "review" /
                                           (std::string(name) + ".json");
        // Parse answers a general asset pointer; the cast gives null if parsing failed or produced
        // another type, and the assertion below stops there.
        const auto json = std::dynamic_pointer_cast<DictionaryAsset>(Engine::DataAssets::Parse(ReadFile(file), name));
        ASSERT_TRUE(json) << file;
        // Fatal, since the loop uses one index for both lists. Entries and words are paired by
        // position, so their order has to agree as well.
        ASSERT_EQ(json->Entries.size(), binary->Entries.size()) << name;
        for (std::size_t e = 0; e < json->Entries.size(); ++e) {
            const Entry& a = *json->Entries[e];
            const Entry& b = *binary->Entries[e];
            ASSERT_EQ(std::tie(a.letters, a.difficulty, a.fail_count), std::tie(b.letters, b.difficulty, b.fail_count));
            ASSERT_EQ(a.words.size(), b.words.size()) << a.letters;
            for (std::size_t w = 0; w < a.words.size(); ++w) {
                const Word& x = *a.words[w];
                const Word& y = *b.words[w];
                // The two ties must list the same fields in the same order. A field added to the
                // word type is not compared until it is added to both.
                EXPECT_EQ(std::tie(x.letters, x.difficulty, x.rarity, x.classification, x.categories, x.translation,
                                   x.definition_en, x.example_en, x.definition_es, x.example_es, x.language,
                                   x.spell_count, x.definition_viewed),
                          std::tie(y.letters, y.difficulty, y.rarity, y.classification, y.categories, y.translation,
                                   y.definition_en, y.example_en, y.definition_es, y.example_es, y.language,
                                   y.spell_count, y.definition_viewed))
                    << x.letters;
            }
        }
    }
}

// A missing or damaged source stops the build with a failure and writes no asset.
TEST_F(GeneratedDictionaryTest, BuilderFailsCleanlyOnMissingOrDamagedSources)
{
    Engine::Testing::TempFolder empty;
    Engine::Testing::TempFolder wordNet;
    Engine::Testing::TempFolder dictd;
    Engine::Testing::TempFolder plainDictd;
    // Copies the index and exception files only, so this WordNet folder looks present but lacks
    // its data files.
    for (const char* part : {"noun", "verb", "adj", "adv"}) {
        for (const std::string& file : {std::string("index.") + part, std::string(part) + ".exc"}) {
            std::filesystem::copy_file(std::filesystem::path(ZINDLE_WORD_DATA_WORDNET) / file, wordNet.Path() / file);
        }
    }
    for (const char* stem : {"freedict-eng-spa", "freedict-spa-eng"}) {
        const std::filesystem::path source = std::filesystem::path(ZINDLE_WORD_DATA_DICTD) / stem;
        std::filesystem::copy_file(source.string() + ".index", dictd.Path() / (std::string(stem) + ".index"));
        const std::string body = ReadFile(source.string() + ".dict.dz");
        // The index stays whole while the compressed body is cut to its first half, so the index
        // points at text that can no longer be unpacked.
        std::ofstream(dictd.Path() / (std::string(stem) + ".dict.dz"), std::ios::binary) << body.substr(0, body.size() / 2);
        std::filesystem::copy_file(source.string() + ".index", plainDictd.Path() / (std::string(stem) + ".index"));
        // Has the expected file name but content that is not in gzip form, so it tests a different
        // failure from the truncated file.
        std::ofstream(plainDictd.Path() / (std::string(stem) + ".dict.dz"), std::ios::binary) << "plain text";
    }

    struct Case {
        const char* name;
        std::filesystem::path dict;
        std::filesystem::path wordNet;
        std::filesystem::path dictd;
    };
    // Each case spoils one source and leaves the other two as installed, so a failure can be
    // traced to that source.
    const Case cases[] = {
        {"no word lists", empty.Path(), ZINDLE_WORD_DATA_WORDNET, ZINDLE_WORD_DATA_DICTD},
        {"WordNet without its data files", ZINDLE_WORD_DATA_DICT, wordNet.Path(), ZINDLE_WORD_DATA_DICTD},
        {"truncated dictionaries", ZINDLE_WORD_DATA_DICT, ZINDLE_WORD_DATA_WORDNET, dictd.Path()},
        {"dictionaries that are not compressed", ZINDLE_WORD_DATA_DICT, ZINDLE_WORD_DATA_WORDNET, plainDictd.Path()},
    };
    for (const Case& c : cases) {
        Engine::Testing::TempFolder out;
        // Expects exactly 1, the builder's own failure status. A crash, answered as -1, or a
        // builder that could not be started, answered as 127, does not pass for a handled error.
        EXPECT_EQ(RunBuilder(out.Path(), c.dict, c.wordNet, c.dictd), 1) << c.name;
        // The folder is new for each case and must stay entirely empty, so even a leftover review
        // folder or a partly written file fails.
        EXPECT_TRUE(std::filesystem::is_empty(out.Path())) << c.name;
    }
}

} // namespace
