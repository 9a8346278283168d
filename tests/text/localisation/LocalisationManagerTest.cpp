/*
 * Exercises the localisation manager from choosing a language to looking up texts. String sets are
 * written as JSON to a temporary folder or held in an in-memory bundle, and the manager loads them
 * through manifests over several frames, with coroutines awaited by helpers. TheManager() creates
 * the manager on first use and loads a language at once, so files, preferences and the device's
 * answers must be set before that call. Tests that count change announcements subscribe to a
 * static event and unsubscribe at the end.
 */
#include "LocalisationTestSupport.h"

#include "engine/core/Console.h"
#include "text/localisation/IContentBundle.h"
#include "text/localisation/LocalisationDynamicManifest.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

namespace LocalisationTests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Quendle::Core::FormatArg;
using Quendle::Localisation::IContentBundle;
using Quendle::Localisation::LocalisationDynamicManifest;

// Counts lines and not occurrences: a line that holds the text twice counts once.
int CountLinesWith(const Engine::ConsoleCapture& capture, std::string_view text)
{
    const std::vector<std::string> lines = capture.Texts();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// A content bundle held in memory: asset name -> authored JSON.
class MemoryBundle : public IContentBundle {
public:
    explicit MemoryBundle(std::map<std::string, std::string> assets) : m_assets(std::move(assets)) {}

    // Parses the JSON afresh on each call and answers null for a name it does not hold, which is
    // how the tests stage a string set that cannot be loaded.
    std::shared_ptr<Engine::DataAsset> LoadAsset(std::string_view name) override
    {
        const auto found = m_assets.find(std::string(name));
        return found == m_assets.end() ? nullptr : Engine::DataAssets::Parse(found->second, name);
    }

private:
    std::map<std::string, std::string> m_assets;
};

// Builds a manifest the way content would supply it: authored JSON is parsed into an object, which
// then gets a name and a bundle. The assets are keyed as "strings_" plus the language, and the
// languages listed may go beyond what the bundle holds.
std::shared_ptr<LocalisationDynamicManifest> DynamicManifest(std::string name, int sortingOrder,
                                                             const std::vector<std::string>& languages,
                                                             std::map<std::string, std::string> assets)
{
    // Must run before Parse, which needs the type registered to build a manifest from its name in
    // the JSON.
    Quendle::Localisation::LocalisationManifest::RegisterAssetTypes();
    auto manifest = std::dynamic_pointer_cast<LocalisationDynamicManifest>(
        Engine::DataAssets::Parse(ManifestJson("LocalisationDynamicManifest", sortingOrder, languages), name));
    // The name is moved away here, so the call above that still reads it has to come first. It is
    // also the name that console messages quote.
    manifest->SetName(std::move(name));
    manifest->Initialise(std::make_shared<MemoryBundle>(std::move(assets)));
    return manifest;
}

TEST(LocalisationDeviceLanguage, LanguageKeyFollowsLanguageRegionAndSystemLanguage)
{
    using Manager = Quendle::Localisation::LocalisationManager;
    struct Case {
        const char* language;
        const char* locale;
        const char* expected;
    };
    // The region may come bare ("US") or inside a locale ("es_mx"), and case does not matter. It
    // splits Spanish and Chinese: "es" gives Mexican Spanish for US and MX but plain Spanish for
    // ES. Codes without a match, the empty one included, give English.
    const Case cases[] = {
        {"ms-MY", "MY", "malay"},
        {"es", "US", "spanish_mexican"},
        {"ES", "es_mx", "spanish_mexican"},
        {"es", "es_ES", "spanish"},
        {"zh", "HK", "chinese_traditional"},
        {"zh", "zh_TW", "chinese_traditional"},
        {"zh", "CN", "chinese_simplified"},
        {"fil", "PH", "filipino"},
        {"in", "ID", "indonesian"},
        {"th", "TH", "thonburi"},
        {"tr", "TR", "turkish"},
        {"nb", "NO", "norwegian"},
        {"eu", "ES", "english"},
        {"he", "IL", "english"},
        {"xx", "XX", "english"},
        {"", "", "english"},
    };
    for (const Case& c : cases) {
        // The system language is derived from the same two codes, as a device would report all
        // three together.
        const Manager::DeviceLanguage device{c.language, c.locale, Manager::SystemLanguageFromCode(c.language, c.locale)};
        EXPECT_EQ(Manager::LanguageKeyForDevice(device), c.expected) << c.language << " / " << c.locale;
    }
    // The table is read by value: Afrikaans and the unknown value speak English.
    EXPECT_EQ(Manager::LanguageKeyForDevice({"", "", 0}), "english");
    EXPECT_EQ(Manager::LanguageKeyForDevice({"", "", 42}), "english");
    // With both codes empty, the number alone decides.
    EXPECT_EQ(Manager::LanguageKeyForDevice({"", "", 6}), "chinese_simplified");
}

TEST_F(LocalisationTest, CreationTakesStoredLanguageElseDeviceElseEnglish)
{
    struct Case {
        std::optional<std::string> stored;
        const char* deviceLanguage;
        const char* expected;
    };
    // A stored language wins over the device. One that cannot be used goes straight to English:
    // with "french" stored on a Spanish device the result is English, not Spanish.
    const Case cases[] = {
        {std::nullopt, "en", "english"},
        {std::nullopt, "es", "spanish"},
        {"spanish", "en", "spanish"},
        {"english", "es", "english"},
        {"french", "es", "english"},
        {std::nullopt, "th", "english"},
        {"../BaseLocalisation/strings_spanish", "en", "english"},
    };
    for (const Case& c : cases) {
        // The choice is made when the manager is created, so the one from the previous row has to
        // go first, and at once.
        if (Manager::Exists())
            Engine::DestroyImmediate(TheManager().gameObject());
        // Clears what an earlier row stored; otherwise the rows with nothing stored would see it.
        m_preferences->DeleteAll();
        if (c.stored)
            m_preferences->SetString(Manager::LANGUAGE_KEY, *c.stored);
        // Has to come before the next TheManager(), which creates the manager and asks the device.
        SetDevice(c.deviceLanguage, "");
        EXPECT_EQ(TheManager().CurrentLanguage(), c.expected) << c.stored.value_or("(none)") << " " << c.deviceLanguage;
        EXPECT_EQ(TheManager().Translate("ID_PLAY"), std::string(c.expected) == "spanish" ? "Jugar" : "Play");
        EXPECT_EQ(TheManager().LocalizationSets().size(), 1u);
    }
}

TEST_F(LocalisationTest, MissingManifestLeavesEveryKeyMissing)
{
    // Removed before the manager exists, so already its first load finds no manifest.
    std::filesystem::remove_all(m_folder / "resources");
    Engine::ConsoleCapture capture;
    // The language name still settles on English although no text was loaded.
    EXPECT_EQ(TheManager().CurrentLanguage(), "english");
    EXPECT_EQ(TheManager().Translate("ID_PLAY"), "#ID_PLAY");
    EXPECT_EQ(CountLinesWith(capture, "Manifest is null, cannot load localisation"), 2);
}

TEST_F(LocalisationTest, LookupsAnswerTextEmptyOrHashKey)
{
    Manager& manager = TheManager();
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Play");
    // An empty key gives an empty text, not a lone hash sign.
    EXPECT_EQ(manager.Translate(""), "");
    EXPECT_EQ(manager.Translate("ID_NOPE"), "#ID_NOPE");
    // Keys are compared as they are, with no change of case.
    EXPECT_EQ(manager.Translate("id_play"), "#id_play");
    EXPECT_EQ(manager.TranslateWithParameter("ID_NOPE", std::nullopt), "#ID_NOPE");

    // Starts with a leftover value to show that a failed lookup clears the output instead of
    // leaving it alone.
    std::string result = "stale";
    EXPECT_FALSE(manager.TryTranslate("ID_NOPE", result));
    EXPECT_EQ(result, "");
    EXPECT_FALSE(manager.TryTranslate("", result));
    EXPECT_TRUE(manager.TryTranslate("ID_PLAY", result));
    EXPECT_EQ(result, "Play");
}

TEST_F(LocalisationTest, ParameterisedLookupFormatsOrFallsBackToTheRawText)
{
    // Written before the manager is created, so these texts are the ones its first load reads.
    WriteBase({"english"}, {{"ID_SCORE", "Score: {0}"}, {"ID_BROKEN", "Score: {0"}, {"ID_PLAIN", "Plain"}}, {});
    Manager& manager = TheManager();
    const std::vector<FormatArg> one{42};
    EXPECT_EQ(manager.TranslateWithParameter("ID_SCORE", one), "Score: 42");
    EXPECT_EQ(manager.TranslateWithParameter("ID_PLAIN", std::nullopt), "Plain");

    Engine::ConsoleCapture capture;
    // A broken format returns the text unformatted and logs the id, the format and the number of
    // parameters.
    EXPECT_EQ(manager.TranslateWithParameter("ID_BROKEN", one), "Score: {0");
    EXPECT_EQ(CountLinesWith(capture, "Exception while formatting string id: ID_BROKEN, format string: Score: {0, "
                                      "parameters: 1. E: "),
              1);
    // An empty list and no list at all give the same result here and differ only in the log, which
    // says 0 for one and null for the other.
    EXPECT_EQ(manager.TranslateWithParameter("ID_SCORE", std::vector<FormatArg>{}), "Score: {0}");
    EXPECT_EQ(manager.TranslateWithParameter("ID_SCORE", std::nullopt), "Score: {0}");
    EXPECT_EQ(CountLinesWith(capture, "format string: Score: {0}, parameters: 0. E: "), 1);
    EXPECT_EQ(CountLinesWith(capture, "format string: Score: {0}, parameters: null. E: "), 1);
}

TEST_F(LocalisationTest, RepeatedKeyKeepsTheFirstTextAndReportsEachRepeat)
{
    // ID_A stands three times, so two repeats are reported and "first" stays. ID_B, placed after a
    // repeat, shows that reading goes on.
    WriteBase({"english"}, {{"ID_A", "first"}, {"ID_A", "second"}, {"ID_B", "b"}, {"ID_A", "third"}}, {});
    Engine::ConsoleCapture capture;
    EXPECT_EQ(TheManager().Translate("ID_A"), "first");
    EXPECT_EQ(TheManager().Translate("ID_B"), "b");
    EXPECT_EQ(CountLinesWith(capture, "Key ID_A already in localisation dict"), 2);
}

TEST_F(LocalisationTest, LoadingAnotherLanguageSwapsTextsAndAnnouncesOnce)
{
    Manager& manager = TheManager();
    int announced = 0;
    // The event is static and the handler refers to a local counter, so it must be removed before
    // this test returns.
    const Engine::EventToken token = Manager::OnLanguageChangedEvent().Add([&] { ++announced; });

    // Asking for the language already loaded completes with false and announces nothing.
    EXPECT_EQ(Await(manager.LoadAsync("english")), false);
    EXPECT_EQ(announced, 0);

    EXPECT_EQ(Await(manager.LoadAsync("spanish")), true);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(manager.CurrentLanguage(), "spanish");
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Jugar");
    // Sets are refilled, never merged: the English-only key is gone.
    EXPECT_EQ(manager.Translate("ID_ONLY_EN"), "#ID_ONLY_EN");
    EXPECT_EQ(manager.CultureInfo().Name(), "es-ES");
    EXPECT_EQ(manager.CurrentLanguageDetails().Title, "Español");

    Engine::ConsoleCapture capture;
    // A language the manifest does not offer and an empty name both fail. The Spanish texts, the
    // current language and the count of announcements stay as they were.
    EXPECT_EQ(Await(manager.LoadAsync("german")), false);
    EXPECT_EQ(Await(manager.LoadAsync("")), false);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(manager.CurrentLanguage(), "spanish");
    // Both failed loads write this line, whereas the two reasons checked below appear once each.
    EXPECT_EQ(CountLinesWith(capture, "successCount < 1, no successes: 1"), 2);
    EXPECT_EQ(CountLinesWith(capture, "Unable to load language resource : german for BaseLocalisationManifest"), 1);
    EXPECT_EQ(CountLinesWith(capture, "No language specified for manifest : BaseLocalisationManifest"), 1);
    Manager::OnLanguageChangedEvent().Remove(token);
}

TEST_F(LocalisationTest, MissingStringSetFailsTheLoadAndKeepsTheOldTexts)
{
    // Only the string file goes; the manifest stays, so the failure comes while the set is loaded.
    // English is untouched and the manager still starts normally.
    std::filesystem::remove(m_folder / "resources/Localisation/BaseLocalisation/strings_spanish.json");
    Manager& manager = TheManager();
    EXPECT_EQ(Await(manager.LoadAsync("spanish")), false);
    EXPECT_EQ(manager.CurrentLanguage(), "english");
    // The old texts are still there, so a failed load must not clear them first.
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Play");
}

TEST_F(LocalisationTest, ChangeLanguageGoesBackWhenTheNewOneFails)
{
    Manager& manager = TheManager();
    ASSERT_TRUE(Run(manager.ChangeLanguage("spanish")));
    EXPECT_EQ(manager.CurrentLanguage(), "spanish");
    // English loaded well at creation; deleting its file now makes the way back fail while Spanish
    // is current.
    std::filesystem::remove(m_folder / "resources/Localisation/BaseLocalisation/strings_english.json");
    // The operation still runs to its end, so the outcome has to be read from the current
    // language.
    ASSERT_TRUE(Run(manager.ChangeLanguage("english")));
    EXPECT_EQ(manager.CurrentLanguage(), "spanish");
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Jugar");
}

TEST_F(LocalisationTest, LoadCompletesFalseWhenTheManagerGoesAwayMidway)
{
    // Holding the shared pointer keeps the operation alive after its manager is destroyed.
    const std::shared_ptr<Quendle::Core::Async::AsyncOperation<bool>> load = TheManager().LoadAsync("spanish");
    // Stays empty until the load completes, so a load left hanging is told apart from one that
    // ended with false.
    std::optional<bool> result;
    // The wait runs on the test's own host and not on the manager's object, which is about to go.
    m_host.StartCoroutine(AwaitResult(load, result));
    Engine::DestroyImmediate(TheManager().gameObject());
    Frames(5);
    EXPECT_EQ(result, false);
}

TEST_F(LocalisationTest, HigherSortingOrderSetAnswersFirstAndPartialLoadsCount)
{
    Manager& manager = TheManager();
    int announced = 0;
    const Engine::EventToken token = Manager::OnLanguageChangedEvent().Add([&] { ++announced; });
    // Sorting order 5 puts this set ahead of the base one, so its text for a shared key hides the
    // base text.
    auto overrides = DynamicManifest("Overrides", 5, {"english", "french"},
                                     {{"strings_english", StringSetJson({{"ID_PLAY", "Go!"}})},
                                      {"strings_french", StringSetJson({{"ID_PLAY", "Jouer"}})}});
    ASSERT_TRUE(Run(manager.AddLocalizationSet(overrides)));
    EXPECT_EQ(announced, 1);
    ASSERT_EQ(manager.LocalizationSets().size(), 2u);
    EXPECT_EQ(manager.LocalizationSets().front()->Manifest(), overrides);
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Go!");
    // The front set has no such key, so the lookup moves on to the base set.
    EXPECT_EQ(manager.Translate("ID_SCORE"), "Score: {0}");

    // Only the added set knows French: the change still counts, the base keeps English.
    EXPECT_EQ(Await(manager.LoadAsync("french")), true);
    EXPECT_EQ(manager.CurrentLanguage(), "french");
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Jouer");
    EXPECT_EQ(manager.Translate("ID_SCORE"), "Score: {0}");

    Engine::ConsoleCapture capture;
    // Adding the same manifest again still completes; the refusal shows in the console line and
    // the unchanged count.
    ASSERT_TRUE(Run(manager.AddLocalizationSetAsync(overrides)));
    EXPECT_EQ(CountLinesWith(capture, "Unable to add 'Overrides' localization set. Duplication found!"), 1);
    EXPECT_EQ(manager.LocalizationSets().size(), 2u);

    manager.RemoveLocalizationSet(overrides);
    EXPECT_EQ(manager.LocalizationSets().size(), 1u);
    // With the front set gone, the base answers with the English text it had kept, although the
    // current language is French.
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Play");
    // Refusing a duplicate and removing a set announce nothing.
    EXPECT_EQ(announced, 2);
    Manager::OnLanguageChangedEvent().Remove(token);
}

TEST_F(LocalisationTest, AddedSetThatCannotLoadStaysWithoutStrings)
{
    Manager& manager = TheManager();
    // The manifest claims English but its bundle is empty, so loading its strings must fail.
    auto empty = DynamicManifest("Empty", 2, {"english"}, {});
    ASSERT_TRUE(Run(manager.AddLocalizationSet(empty)));
    ASSERT_EQ(manager.LocalizationSets().size(), 2u);
    // The set is kept in first place even without strings, and lookups pass through it to the base
    // set.
    EXPECT_FALSE(manager.LocalizationSets().front()->StringsLoaded());
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Play");
}

TEST_F(LocalisationTest, SupportedLanguagesAreTheCollatedUnionAsFirstAsked)
{
    Manager& manager = TheManager();
    // "english" is offered by both sets and is listed once in the sorted result.
    ASSERT_TRUE(Run(manager.AddLocalizationSet(DynamicManifest("More", 1, {"spanish_mexican", "danish", "english"}, {}))));
    EXPECT_THAT(manager.SupportedLanguages(), ElementsAre("danish", "english", "spanish", "spanish_mexican"));
    // The list is built on the first request and then kept, so "arabic", added afterwards, does
    // not appear and the size remains 4.
    ASSERT_TRUE(Run(manager.AddLocalizationSet(DynamicManifest("Later", 1, {"arabic"}, {}))));
    EXPECT_EQ(manager.SupportedLanguages().size(), 4u);
}

TEST_F(LocalisationTest, StoredSettingDecidesUntilItIsReset)
{
    // Nothing is stored, so the manager starts in Spanish; loading English below is then a real
    // change and completes with true.
    SetDevice("es", "ES");
    Manager& manager = TheManager();
    EXPECT_FALSE(manager.IsSystemDefault());
    ASSERT_EQ(Await(manager.LoadAsync("english")), true);
    manager.SaveLanguageSetting();
    // Now true because a setting has been stored; it is false before the save and again after the
    // reset.
    EXPECT_TRUE(manager.IsSystemDefault());
    // A second reader opened on the same file proves that the save reached the disk and not just
    // the shared object.
    Engine::Preferences reread(Engine::FileSystem(m_folder / "data"), "preferences.json");
    EXPECT_EQ(reread.GetString(Manager::LANGUAGE_KEY), "english");

    manager.ResetLanguageSetting();
    EXPECT_FALSE(manager.IsSystemDefault());
    // The reset starts loading the device's language but does not wait for it, so frames have to
    // pass before the texts change.
    Frames(10);
    EXPECT_EQ(manager.CurrentLanguage(), "spanish");
    EXPECT_EQ(manager.Translate("ID_PLAY"), "Jugar");
}

TEST_F(LocalisationTest, InitialiseFallsBackToEnglishAndDropsAddedSets)
{
    Manager& manager = TheManager();
    ASSERT_TRUE(Run(manager.AddLocalizationSet(DynamicManifest("Extra", 3, {"english"}, {}))));
    // Stored after creation, so it takes effect only through InitialiseAsync(). As no such
    // language can be loaded, English is used, and the sets are reduced to the base one.
    m_preferences->SetString(Manager::LANGUAGE_KEY, "klingon");
    ASSERT_TRUE(Run(manager.InitialiseAsync()));
    EXPECT_EQ(manager.LocalizationSets().size(), 1u);
    EXPECT_EQ(manager.CurrentLanguage(), "english");
}

TEST_F(LocalisationTest, LanguageWithoutRecordGetsTitleOnlyDetailsAndUsCulture)
{
    WriteBase({"english", "filipino"}, {{"ID_PLAY", "Play"}}, {});
    // Gives the listed language real strings, so that it loads well and lacks nothing but its
    // details record.
    WriteResource("Localisation/BaseLocalisation/strings_filipino", StringSetJson({{"ID_PLAY", "Maglaro"}}));
    SetDevice("fil", "PH");
    // Opened before the manager is created, because the missing record is reported during that
    // first load.
    Engine::ConsoleCapture capture;
    Manager& manager = TheManager();
    EXPECT_EQ(manager.CurrentLanguage(), "filipino");
    // The key itself stands in as the title, the culture code stays empty and the culture falls
    // back to en-US.
    EXPECT_EQ(manager.CurrentLanguageDetails().Title, "filipino");
    EXPECT_EQ(manager.CurrentLanguageDetails().CultureCode, "");
    EXPECT_EQ(manager.CultureInfo().Name(), "en-US");
    EXPECT_EQ(CountLinesWith(capture, "Can't find language detail: filipino"), 1);
}

TEST(LocalisationLanguageDetails, TableHoldsTheTwentySixKeysInOrder)
{
    using Manager = Quendle::Localisation::LocalisationManager;
    std::vector<std::string> keys;
    for (const auto& [key, details] : Manager::ValidLanguageDetails())
        keys.push_back(key);
    // ElementsAre compares order as well as content, so a new language must be entered here at its
    // exact place.
    EXPECT_THAT(keys, ElementsAre("english", "french", "italian", "german", "spanish", "spanish_mexican", "portuguese",
                                  "russian", "chinese_simplified", "chinese_traditional", "japanese", "korean",
                                  "danish", "dutch", "finnish", "indonesian", "malay", "norwegian", "turkish",
                                  "vietnamese", "swedish", "arabic", "thai", "greek", "polish", "ukrainian"));
    // Rules that hold for each record: long and short month names come together and only where
    // names are used, day-half markers exist only for 12-hour clocks, and only the Chinese records
    // join time units without a blank.
    for (const auto& [key, details] : Manager::ValidLanguageDetails()) {
        const auto& format = details.DateFormat;
        EXPECT_EQ(format.UseMonthNames, format.LongMonths.has_value()) << key;
        EXPECT_EQ(format.LongMonths.has_value(), format.ShortMonths.has_value()) << key;
        EXPECT_EQ(format.Is24Hour, format.AM.empty() && format.PM.empty()) << key;
        EXPECT_EQ(details.TimeSpanDelimeter, key.starts_with("chinese") ? "" : " ") << key;
        if (format.LongMonths) {
            for (const std::string& name : *format.LongMonths)
                EXPECT_FALSE(name.empty()) << key;
        }
    }
    const Manager::LanguageDetails german = Manager::GetLanguageDetails("german");
    EXPECT_EQ(german.Title, "Deutsche");
    EXPECT_EQ(german.CultureCode, "de-AT");
    EXPECT_EQ(Manager::GetLanguageDetails("portuguese").CultureCode, "es-ES");
    // {2} is the slot of the day-half marker and stands first here, while D2 pads the minutes:
    // 9:05 in the morning gives "오전 9:05".
    EXPECT_EQ(Manager::GetLanguageDetails("korean").DateFormat.TimeFormat, "{2} {0}:{1:D2}");
    EXPECT_EQ(Manager::GetLanguageDetails("arabic").DateFormat.ShortMonths, Manager::GetLanguageDetails("arabic").DateFormat.LongMonths);
}

} // namespace
} // namespace LocalisationTests
