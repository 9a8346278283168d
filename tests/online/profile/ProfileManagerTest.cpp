/*
 * Checks the decisions the profile takes from stored settings, device language, network state and
 * play time, with no server involved. Tests write those inputs through the same store and
 * singletons that the profile reads, then ask the profile for its answer. For interstitials there
 * are two questions: whether one should be cached soon, which looks at timing and settings, and
 * whether one should be shown now, which also needs a loaded advert. A granted show records the
 * play time and so changes later answers, which makes the order of calls matter in those tests.
 */
#include "online/profile/ProfileManager.h"

#include "core/platform/NetworkState.h"
#include "game/dictionary/DictionaryManager.h"
#include "game/stats/OverallStatsTracker.h"
#include "online/leaderboards/BackendUser.h"
#include "services/ads/Advertising.h"
#include "storage/DictionaryValue.h"
#include "storage/KeyValueStorage.h"
#include "tests/game/dictionary/DictionaryTestSupport.h"
#include "tests/services/ads/QuietAdProvider.h"
#include "ui/prompts/UpsellManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Languages = ProfileManager::PuzzleLanguages;
using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Quendle::Localisation::LocalisationManager;

using Quendle::Advertising::CacheAdResponse;

// An ad network whose readiness the test sets; records the placements it is asked for.
class ScriptedAdProvider final : public ZindleTesting::QuietAdProvider {
public:
    CacheAdResponse CacheInterstitial(std::optional<std::string_view> placementId) override
    {
        placements.push_back(placementId ? std::string(*placementId) : std::string("<none>"));
        // Asking does not make the advert load; the answer changes only when the test sets the
        // flag.
        return loaded ? CacheAdResponse::AdAlreadyCached : CacheAdResponse::SendingRequest;
    }
    bool loaded = true;
    std::vector<std::string> placements;
};

// The profile, the dictionary and the Build and Adopt helpers come from the base scene.
class ProfileManagerTest : public ZindleTesting::DictionaryScene {
protected:
    void Device(int systemLanguage)
    {
        // Both text codes are the placeholder xx, so the number has to decide the language: in the
        // table below 10 leads to English and 34 to Spanish.
        LocalisationManager::DeviceLanguage::SetOverride(LocalisationManager::DeviceLanguage{"xx", "xx", systemLanguage});
    }
    static void Online(bool online)
    {
        // The network state takes its news as text rather than as a bool.
        Quendle::Core::NetworkState::Instance()->OnNetworkConnectivityChanged(online ? "true" : "false");
    }
    // Sets the lifetime total rather than adding to it, so the tests pass absolute times.
    static void Played(float seconds) { OverallStatsTracker::Instance()->SetStatPlayTime(seconds); }
    static void AdvertsDisabled(bool disabled)
    {
        KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_AdvertsDisabled, Value(disabled));
    }
    std::shared_ptr<ScriptedAdProvider> InstallAdProvider()
    {
        // The test shares the provider with the advertising system, so it can change loaded and
        // read placements while the provider is installed.
        auto provider = std::make_shared<ScriptedAdProvider>();
        Quendle::Advertising::Advertising::Instance()->AddProvider(provider);
        return provider;
    }
};

TEST_F(ProfileManagerTest, LanguagesFollowTheStoredValueAndTheDevice)
{
    struct Case {
        std::optional<Value> stored;
        int systemLanguage;
        Languages puzzle;
        Languages definition;
    };
    // With nothing stored, 0 or unknown text, the device decides. Stored 1, 2 and the text Spanish
    // override it. Stored 3 splits the two settings: on device 34 the puzzles use both languages,
    // but definitions fall back to English, not to the device's Spanish.
    const Case cases[] = {
        {std::nullopt, 10, Languages::English, Languages::English},
        {std::nullopt, 34, Languages::Spanish, Languages::Spanish},
        {Value(std::int32_t{0}), 34, Languages::Spanish, Languages::Spanish},
        {Value(std::int32_t{1}), 34, Languages::English, Languages::English},
        {Value(std::int32_t{2}), 10, Languages::Spanish, Languages::Spanish},
        {Value(std::int32_t{3}), 34, Languages::Both, Languages::English},
        {Value(std::int32_t{7}), 10, Languages::English, Languages::English},
        {Value(std::string("Spanish")), 10, Languages::Spanish, Languages::Spanish},
        {Value(std::string("garbage")), 34, Languages::Spanish, Languages::Spanish},
    };
    for (const Case& c : cases) {
        Device(c.systemLanguage);
        // Clearing both keys makes sure that a row without a stored value really has none,
        // whatever was written before it.
        KeyValueStorage::Remove(ProfileManager::ProfileKeyID_PuzzleLanguage);
        KeyValueStorage::Remove(ProfileManager::ProfileKeyID_DefinitionLanguage);
        if (c.stored) {
            KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_PuzzleLanguage, *c.stored);
            KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_DefinitionLanguage, *c.stored);
        }
        EXPECT_EQ(m_profile->GetPuzzleLanguage(), c.puzzle);
        EXPECT_EQ(m_profile->GetDefinitionLanguage(), c.definition);
    }
    Device(10);
    m_profile->SetPuzzleLanguage(Languages::Both);
    // Both is a match for either single language, although it equals neither.
    EXPECT_TRUE(m_profile->IsPuzzleLanguage(Languages::Spanish));
    EXPECT_TRUE(m_profile->IsPuzzleLanguage(Languages::English));
    m_profile->SetDefinitionLanguage(Languages::Spanish);
    // The stored choice of Spanish wins over device 10, which would give English.
    EXPECT_FALSE(m_profile->IsDefinitionLanguage(Languages::English));
    EXPECT_FALSE(m_profile->IsDefinitionLanguage(Languages::NotSet));
}

TEST_F(ProfileManagerTest, FlagsAreStoredAndSurviveARestartOfTheStore)
{
    EXPECT_FALSE(m_profile->GetNUFComplete());
    EXPECT_FALSE(m_profile->GetAdvertsDisabled());
    m_profile->SetNUFComplete();
    m_profile->SetPuzzleLanguage(Languages::Spanish);
    // The next access builds a new store, so the values below have to come from what was saved,
    // not from memory.
    KeyValueStorage::DisposeInstance();
    EXPECT_TRUE(m_profile->GetNUFComplete());
    EXPECT_EQ(m_profile->GetPuzzleLanguage(), Languages::Spanish);

    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_AdvertsDisabled, Value(true));
    EXPECT_TRUE(m_profile->GetAdvertsDisabled());
    // A non-zero integer is not read as true; 2 leaves adverts enabled.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_AdvertsDisabled, Value(std::int32_t{2}));
    EXPECT_FALSE(m_profile->GetAdvertsDisabled());
    EXPECT_FALSE(m_profile->m_loggedIn);
}

TEST_F(ProfileManagerTest, SaveProfileWritesTheDictionaryProgressAndFlushes)
{
    Build(Languages::English);
    // The count is changed only in memory here, so the value read back at the end can only have
    // come through SaveProfile.
    m_dictionary->GetSpecificDictionaryEntry("PLAY", false)->words[0]->spell_count = 4;
    m_profile->SaveProfile();
    KeyValueStorage::DisposeInstance();
    // The saved progress is a dictionary under the key dw, with the word as key and its spell
    // count as value.
    std::shared_ptr<Quendle::Core::Storage::DictionaryValue> stored;
    ASSERT_TRUE(KeyValueStorage::TryGetKeyValue("dw", stored));
    EXPECT_EQ(stored->Get<std::int32_t>("PLAY"), 4);
}

TEST_F(ProfileManagerTest, InterstitialIsDueByPlayTimeWhileOnlineWithAdvertsOn)
{
    // Default remote threshold: 720 s of lifetime play.
    struct Case {
        bool online;
        bool advertsDisabled;
        float played;
        float within;
        bool due;
    };
    // The look-ahead is added to the time played and the threshold is inclusive: 659 + 60 = 719 is
    // too early, while 660 + 60 = 720 is due. The first two rows have plenty of play time and fail
    // only for being offline or for having adverts disabled.
    const Case cases[] = {
        {false, false, 5000.0f, 0.0f, false}, {true, true, 5000.0f, 0.0f, false},
        {true, false, 719.0f, 0.0f, false},   {true, false, 659.0f, 60.0f, false},
        {true, false, 660.0f, 60.0f, true},   {true, false, 720.0f, 0.0f, true},
    };
    // The fifth row is due but leaves no placement behind, because the caching question does not
    // ask the networks. Only the show question in the last row does.
    const auto provider = InstallAdProvider();
    for (const Case& c : cases) {
        Online(c.online);
        AdvertsDisabled(c.advertsDisabled);
        Played(c.played);
        EXPECT_EQ(m_profile->ShouldCacheInterstitialAdvertWithinTime(c.within), c.due)
            << c.online << c.advertsDisabled << c.played << "+" << c.within;
        // The show question takes no look-ahead, so it can be compared only in rows where that is
        // zero.
        if (c.within == 0.0f) {
            // The first grant of the run ends the table, so every earlier row is a first one.
            EXPECT_EQ(m_profile->ShouldShowInterstitialAdvert(), c.due) << c.online << c.advertsDisabled << c.played;
        }
    }
    // Networks are asked, for their default placement, only once an advert is due.
    EXPECT_EQ(provider->placements, std::vector<std::string>{""});
}

TEST_F(ProfileManagerTest, ANegativeRemoteThresholdSwitchesInterstitialsOff)
{
    InstallAdProvider();
    Online(true);
    Played(100000.0f);
    // Play time is far past any usual threshold, so only the negative value can explain the
    // refusals.
    Adopt(ZindleTesting::Data{{"BeforeShowInterstitialsTime", "-1"}});
    EXPECT_FALSE(m_profile->ShouldCacheInterstitialAdvertWithinTime(60.0f));
    EXPECT_FALSE(m_profile->ShouldShowInterstitialAdvert());
    // Zero is a real threshold that is met at once, so only values below it switch adverts off.
    // The new value applies without a restart.
    Adopt(ZindleTesting::Data{{"BeforeShowInterstitialsTime", "0"}});
    EXPECT_TRUE(m_profile->ShouldShowInterstitialAdvert());
}

TEST_F(ProfileManagerTest, LaterInterstitialsNeedMoreThanTheMinimumGapSinceTheLastGrant)
{
    Online(true);
    Played(800.0f);
    EXPECT_FALSE(m_profile->ShouldShowInterstitialAdvert()) << "no network installed, so none is loaded";
    // Timing alone allows it, so an advert should be fetched even though none can be shown yet.
    EXPECT_TRUE(m_profile->ShouldCacheInterstitialAdvertWithinTime(0.0f));

    const auto provider = InstallAdProvider();
    // The refusal above did not use up the first grant. This one is recorded at 800 s, so the
    // repeat on the next line finds a gap of zero.
    EXPECT_TRUE(m_profile->ShouldShowInterstitialAdvert());
    EXPECT_FALSE(m_profile->ShouldShowInterstitialAdvert());

    // Default minimum gap: 360 s, which must be exceeded.
    Played(1160.0f);
    // 1160 - 800 = 360 only equals the gap. One second of look-ahead makes it 361, which is
    // enough.
    EXPECT_FALSE(m_profile->ShouldCacheInterstitialAdvertWithinTime(0.0f));
    EXPECT_TRUE(m_profile->ShouldCacheInterstitialAdvertWithinTime(1.0f));
    EXPECT_FALSE(m_profile->ShouldShowInterstitialAdvert());

    // Refusals record nothing: offline, then no advert loaded.
    Played(1161.0f);
    Online(false);
    EXPECT_FALSE(m_profile->ShouldShowInterstitialAdvert());
    Online(true);
    provider->loaded = false;
    EXPECT_FALSE(m_profile->ShouldShowInterstitialAdvert());
    provider->loaded = true;
    // Had either refusal been recorded at 1161 s, the gap would now be zero; measured from 800 it
    // is 361. This grant moves the mark to 1161.
    EXPECT_TRUE(m_profile->ShouldShowInterstitialAdvert());

    // The shorter gap counts from the last grant at once: 1171 - 1161 = 10 is not enough, 10.5 is.
    Adopt(ZindleTesting::Data{{"BetweenInterstitialMinTime", "10"}});
    Played(1171.0f);
    EXPECT_FALSE(m_profile->ShouldShowInterstitialAdvert());
    Played(1171.5f);
    EXPECT_TRUE(m_profile->ShouldShowInterstitialAdvert());
}

TEST_F(ProfileManagerTest, TheAlwaysShowSwitchActsOnlyInDebugBuildsAndRecordsNothing)
{
    const auto provider = InstallAdProvider();
    UpsellManager::Instance()->DebugAlwaysShowInterstitial = true;
    // Being offline and having adverts disabled would each refuse an advert, so a yes below can
    // come only from the switch.
    Online(false);
    AdvertsDisabled(true);
#ifdef NDEBUG
    // The expected answer follows this test's own NDEBUG setting, so the profile code has to be
    // built with the same one.
    const bool debug = false;
#else
    const bool debug = true;
#endif
    EXPECT_EQ(m_profile->ShouldCacheInterstitialAdvertWithinTime(0.0f), debug);
    EXPECT_EQ(m_profile->ShouldShowInterstitialAdvert(), debug);
    // The switch answers before any network is asked, so the provider saw no request.
    EXPECT_TRUE(provider->placements.empty());

    UpsellManager::Instance()->DebugAlwaysShowInterstitial = false;
    Online(true);
    AdvertsDisabled(false);
    // Exactly the default first threshold, so ordinary rules allow an advert again once the switch
    // is off.
    Played(720.0f);
    EXPECT_TRUE(m_profile->ShouldShowInterstitialAdvert()) << "still the first grant of the run";
}

TEST_F(ProfileManagerTest, SignInGettersReadTheBackendUser)
{
    Quendle::Online::BackendUser::Clear();
    EXPECT_FALSE(m_profile->IsFacebookAuthenticated());
    EXPECT_EQ(m_profile->GetUserID(), 0);
    // An id of 2 to the power 40 does not fit in 32 bits, so it would come back changed if it were
    // narrowed on the way. The false flag shows that being signed in does not by itself mean a
    // Facebook login.
    Quendle::Online::BackendUser::Set({std::int64_t{1} << 40, "me", false});
    EXPECT_FALSE(m_profile->IsFacebookAuthenticated());
    EXPECT_EQ(m_profile->GetUserID(), std::int64_t{1} << 40);
    Quendle::Online::BackendUser::Set({9, "me", true});
    EXPECT_TRUE(m_profile->IsFacebookAuthenticated());
    Quendle::Online::BackendUser::Clear();
    EXPECT_FALSE(m_profile->ShouldShowKiip());
    EXPECT_TRUE(m_profile->GetDeviceRegisteredForPushNotifications());
}

TEST_F(ProfileManagerTest, ResettingRemovesTheProfileKeysButKeepsTheLanguagesAuthIdAndTheSignedInUser)
{
    // Held only in memory and not written to the store, so that the reset can be seen to leave it
    // alone.
    m_profile->m_storedUser = std::make_shared<Quendle::Corvane::User>("facebook", "10000000000000001", "token");
    const std::vector<std::string_view> removed = {
        ProfileManager::ProfileKeyID_SFXDisabled,     ProfileManager::ProfileKeyID_MusicDisabled,
        ProfileManager::ProfileKeyID_AdvertsDisabled, ProfileManager::ProfileKeyID_KiipDisabled,
        ProfileManager::ProfileKeyID_NUFComplete,     ProfileManager::ProfileKeyID_CorvaneUserType,
        ProfileManager::ProfileKeyID_CorvaneUserToken, ProfileManager::ProfileKeyID_CorvaneUserID,
        ProfileManager::ProfileKeyID_RateGameRated,   ProfileManager::ProfileKeyID_LastRateGameTime,
        ProfileManager::ProfileKeyID_LastPushNotificationUpsellTime};
    // The auth id stays although the user type, token and id that belong with it are removed.
    const std::vector<std::string_view> kept = {ProfileManager::ProfileKeyID_CorvaneUserAuthID,
                                                ProfileManager::ProfileKeyID_PuzzleLanguage,
                                                ProfileManager::ProfileKeyID_DefinitionLanguage,
                                                UpsellManager::c_keyLastFacebookConnectUpsellTime};
    // Only the presence of these keys is checked later, so any value will do, even for keys that
    // normally hold flags or text.
    for (const auto& key : removed)
        KeyValueStorage::SetValue(key, Value(std::int32_t{1}));
    for (const auto& key : kept)
        KeyValueStorage::SetValue(key, Value(std::int32_t{2}));
    // Stands for a profile saved under another version, which leads Initialise to reset it and
    // store the current version.
    KeyValueStorage::SetValue(ProfileManager::ProfileKeyID_Version, Value(std::int32_t{7}));

    m_profile->Initialise();
    for (const auto& key : removed)
        EXPECT_FALSE(KeyValueStorage::Contains(key)) << key;
    for (const auto& key : kept)
        EXPECT_TRUE(KeyValueStorage::Contains(key)) << key;
    std::int32_t version = 0;
    ASSERT_TRUE(KeyValueStorage::TryGetValue(ProfileManager::ProfileKeyID_Version, version));
    EXPECT_EQ(version, ProfileManager::c_profileVersion);
    // The signed-in player in memory survives, so the next automatic login is theirs.
    ASSERT_TRUE(m_profile->m_storedUser);
    EXPECT_EQ(m_profile->m_storedUser->PrimaryType(), "facebook");
}

} // namespace
