// Checks the packaged achievement definitions themselves: they read without a fault, cover
// every type, form proper tier series, name only defined prerequisites and existing texts,
// and, on the generated dictionaries, every one of them can be completed.

#include "tests/game/achievements/AchievementsTestSupport.h"

#include "game/achievements/AchievementDataReader.h"
#include "game/settings/RemoteConfigSettings.h"
#include "text/data/StringTableData.h"
#include "text/data/StringTableDictionary.h"

#include <algorithm>
#include <fstream>
#include <system_error>
#include <map>
#include <set>

namespace AchievementsTesting {
namespace {

using Type = AchievementsModel::AchievementType;

// Binary mode keeps the bytes read equal to the size on disk. A read that ends short sets the
// stream's fail bit, and the answer is then an empty string, the same as for an empty file.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::error_code error;
    std::string content(static_cast<std::size_t>(std::filesystem::file_size(path, error)), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    return in && !error ? content : std::string();
}

// Reads the XML from the source tree afresh for each test. It returns a value, so it can only use
// EXPECT and ADD_FAILURE; a failed read is reported here and the caller still gets whatever
// definitions came back.
std::vector<std::shared_ptr<const AchievementsModel::AchievementData>> PackagedDefinitions()
{
    // The capture has to exist before the read, since the loop below turns each captured line into
    // a failure even when the result says ok.
    Engine::ConsoleCapture console;
    const std::string xml = ReadFile(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets" / "achievements.xml");
    const AchievementDataReader::Result result = AchievementDataReader::Read(xml, "achievements");
    EXPECT_TRUE(result.ok) << result.error;
    for (const auto& line : console.Lines()) {
        ADD_FAILURE() << "reading the definitions logged: " << line.text;
    }
    return result.definitions;
}

TEST(PackagedAchievements, CoverEveryTypeInProperSeries)
{
    const auto definitions = PackagedDefinitions();
    std::set<Type> types;
    std::set<std::string> ids;
    std::set<std::string> gpgIds;
    for (const auto& d : definitions) {
        SCOPED_TRACE(d->id);
        types.insert(d->type);
        // insert answers false in second when the id was already there, so a repeat is caught at
        // the later of the two definitions.
        EXPECT_TRUE(gpgIds.insert(d->gpg_id).second) << "repeated games-service id " << d->gpg_id;
        EXPECT_FALSE(d->gpg_id.empty());
        EXPECT_GE(d->tier, 1);
        EXPECT_LE(d->tier, d->max_tier);
        if (d->tier == 1) {
            EXPECT_TRUE(d->prerequisite.empty());
        } else {
            // A tier follows the tier below it, of the same type and series, with a higher target.
            ASSERT_TRUE(ids.contains(d->prerequisite)) << "prerequisite not defined earlier: " << d->prerequisite;
            // The assertion above guarantees a match, so the iterator can be dereferenced without
            // a check against end; the second star goes through the shared pointer.
            const auto& below = **std::find_if(definitions.begin(), definitions.end(),
                                               [&](const auto& other) { return other->id == d->prerequisite; });
            EXPECT_EQ(below.type, d->type);
            // For example, tier 3 of 3 has to name a tier 2 of 3, which in turn names a tier 1 of
            // 3 with no prerequisite.
            EXPECT_EQ(below.tier + 1, d->tier);
            EXPECT_EQ(below.max_tier, d->max_tier);
            EXPECT_LT(below.integer_data, d->integer_data);
        }
        ids.insert(d->id);
    }
    // The set counts distinct types, so a type added to the enum and its count fails here until
    // some definition uses it.
    EXPECT_EQ(types.size(), static_cast<std::size_t>(AchievementsModel::c_achievementTypeCount));

    const auto edgy = std::find_if(definitions.begin(), definitions.end(),
                                   [](const auto& d) { return d->id == AchievementsManager::EdgyAchievementID; });
    ASSERT_NE(edgy, definitions.end());
    EXPECT_EQ((*edgy)->type, Type::SecretCollection);
    EXPECT_TRUE((*edgy)->secret);

    // A series is complete: its top tier is defined.
    std::map<std::string, int> topTiers;
    for (const auto& d : definitions) {
        // A single-tier achievement has tier 1 and max_tier 1, so it counts both as the start and
        // as the top of its series.
        if (d->tier == d->max_tier) {
            EXPECT_TRUE(topTiers.emplace(d->id, d->tier).second);
        }
    }
    const auto series =
        std::count_if(definitions.begin(), definitions.end(), [](const auto& d) { return d->tier == 1; });
    // Each start needs one top. A series with max_tier 3 whose tier 3 is left out adds a start but
    // no top, and the two counts differ.
    EXPECT_EQ(static_cast<std::size_t>(series), topTiers.size());
    EXPECT_GT(definitions.size(), static_cast<std::size_t>(series)) << "no tier series";
}

TEST(PackagedAchievements, EveryTextKeyIsInBothStringFiles)
{
    const auto definitions = PackagedDefinitions();
    for (const char* language : {"english", "spanish"}) {
        const std::filesystem::path file = std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets" / "Data" /
                                           ("strings_" + std::string(language) + ".tsv");
        const std::string text = ReadFile(file);
        Data::StringTableDictionary table;
        // A table that did not load would report each key as missing, so the test stops at the
        // load instead.
        ASSERT_TRUE(Data::StringTableData::LoadDictionary(text, table, false).Ok()) << language;
        for (const auto& d : definitions) {
            for (const std::string* key : {&d->name_string_id, &d->incomplete_string_id, &d->complete_string_id}) {
                EXPECT_NE(table.Find(*key), nullptr) << d->id << ": " << *key << " missing from " << language;
            }
        }
    }
}

// Every achievement completes on the generated dictionaries once every word is found and
// the statistics reach the targets.
class PackagedAchievementsOnTheData : public AchievementsTest {};

// Loads the real word data, checks that each target is within reach, then sets all progress to the
// highest target and lets the manager judge it.
TEST_F(PackagedAchievementsOnTheData, EveryAchievementCanBeCompleted)
{
    const std::filesystem::path generated = ZINDLE_GENERATED_ASSETS_DIR;
    ASSERT_TRUE(std::filesystem::exists(generated / "dictionary_built_english.bin")) << generated;
    ASSERT_TRUE(std::filesystem::exists(generated / "dictionary_built_spanish.bin")) << generated;
    // Both roots must be set before Initialise, which reads the dictionaries through them.
    Engine::Resources::SetRoot(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets");
    Engine::Resources::SetGeneratedRoot(generated);
    // Both languages, so the bilingual stayer counts too.
    profile->SetPuzzleLanguage(Languages::Both);
    dictionary->Initialise();
    ASSERT_FALSE(dictionary->DictionaryWithId(0).empty());
    ASSERT_FALSE(dictionary->DictionaryWithId(1).empty());

    AchievementsManager* manager = AchievementsManager::Instance();
    // The achievement states refer to dictionary entries and words, so the manager loads after the
    // dictionary.
    manager->Load();
    const auto definitions = manager->achievements_data;
    ASSERT_FALSE(definitions.empty());

    // Word sets must exist and hold as many Normal words as their texts say.
    for (const auto& state : manager->achievement_states) {
        const auto& d = *state->achievement_data;
        SCOPED_TRACE(d.id);
        if (d.type == Type::WordCompletion || d.type == Type::WordCompletionBilingual) {
            // Fatal, because the next line dereferences the entry.
            ASSERT_NE(state->dictionary_entry, nullptr) << d.string_data;
            EXPECT_EQ(state->dictionary_entry->GetWordCountNormal(), d.integer_data);
        }
        if (d.type == Type::SecretCollection) {
            const auto counted = std::count_if(state->dictionary_words.begin(), state->dictionary_words.end(),
                                               [&](const auto& word) {
                                                   // Normal words count for each collection; Hidden
                                                   // ones count only for the edgy achievement. A
                                                   // collection with no counted word could never be
                                                   // finished.
                                                   return word->IsNormal() ||
                                                          (d.id == AchievementsManager::EdgyAchievementID &&
                                                           word->classification == Classification::Hidden);
                                               });
            EXPECT_GT(counted, 0) << d.string_data;
        }
        if (d.type == Type::DictionaryCompletion || d.type == Type::DictionaryCompletionSp) {
            EXPECT_LE(d.integer_data, 100);
        }
        if (d.type == Type::MaxSpeedBonus) {
            // A target above the configured maximum bonus could not be reached in play.
            EXPECT_LE(d.integer_data, RemoteConfigSettings::Instance()->MaxBonus());
        }
    }

    // One number, the highest target of any type, serves for all the statistics below, so new
    // definitions with higher targets need no change here.
    int top = 0;
    for (const auto& d : definitions) {
        top = std::max(top, d->integer_data);
    }
    dictionary->DebugCollectAllWords(0);
    dictionary->DebugCollectAllWords(1);
    // Reset comes before the entries are added, so that it does not wipe them.
    game->Reset();
    const auto entry = dictionary->GetSpecificDictionaryEntry("HOLA", true);
    // Runs top + 1 times, passing true for the first top entries and false for the last. With top
    // at 5 that is six entries, five with true.
    for (int i = 0; i <= top; ++i) {
        game->AddEntry(entry, 0.5f, std::make_shared<std::vector<std::string>>(1, "HOLA"), i < top);
        game->AddSPEntry(entry);
    }
    game->game_timer = static_cast<float>(top);
    overall->stat_best_speed_bonus_combo = top;
    overall->stat_total_words_spelled_under_one_sec_count = top;
    overall->stat_total_words_made_count = top;
    // Each slot gets the same value, so their average is top however many slots there are.
    overall->stat_rolling_average_scores.fill(top);
    overall->stat_days_in_a_row_current = top;
    overall->SetCuriousEnSpAchievementCurrent(top);
    overall->SetCuriousSpEnAchievementCurrent(top);

    // Drops what the setup logged, leaving the console with only what follows.
    m_console->Clear();
    // The statistics were written straight into their fields, so this single call has to find all
    // the completions that the loop then expects.
    manager->BootCheck();
    for (const auto& state : manager->achievement_states) {
        EXPECT_TRUE(state->IsComplete()) << state->achievement_data->id << " at " << state->CompletionFraction();
    }
}

} // namespace
} // namespace AchievementsTesting
