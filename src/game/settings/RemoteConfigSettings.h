#pragma once
// The game's tunable numbers: round timing and scoring, difficulty bands and pools,
// dictionary trimming lists and the play-time thresholds of adverts and prompts.
//
// A single-instance scene component (found or created on first use, kept across scene
// loads). Every setting starts at its built-in default. Once the backend's remote
// configuration holds a "Settings" resource (key -> text), the component adopts it and each
// keyed setting takes the parsed text of its key, or its default when the key is missing or
// does not parse. Numbers are read the same way on every device: reals with "." as the only
// decimal separator (optional sign, exponent and surrounding white space), integers as
// decimal digits with an optional sign in the 32-bit range. Values that would break a round
// are held in range: a starting time that is not above zero and any non-finite value fall
// back to the default; decay scales and the bonus cap are at least zero; pool percentages lie
// in [0, 1). The five lists are the text split at every comma, pieces kept as they are.
//
// Reload asks the backend for the latest configuration at most once per 600 seconds of real
// time, and only while the backend connection is ready; each successful request raises
// OnRemoteConfigReceived, whether or not a new version was adopted. Readers read the
// properties each time, so an adopted value takes effect at its next read. Main thread only;
// not copyable (a component).

#include "core/singletons/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {
class RemoteConfigResource;
class RemoteConfigService;
} // namespace Quendle::Corvane

class RemoteConfigSettings : public Quendle::Core::Singleton<RemoteConfigSettings> {
    ENGINE_COMPONENT(RemoteConfigSettings, "RemoteConfigSettings")

public:
    static constexpr std::string_view c_resourceName = "Settings";
    static constexpr double c_minTimeBetweenRequests = 600.0;

    // The boot step: waits frame by frame for the remote-configuration service, holds its
    // "Settings" resource (the offline copy at that point) and reads it. The version stays
    // absent.
    Engine::Task Initialise();
    // Starts RequestRemoteContent when the backend connection is ready and more than 600 s
    // of real time have passed since the last request; returns at once.
    void Reload();
    // Asks for the latest configuration and adopts a "Settings" resource of a new version.
    Engine::Task RequestRemoteContent();
    // Reads every key of the held resource into its setting; nothing without a resource.
    void LoadFromResource();
    float TryGetFloatFromResource(std::string_view key, float defaultValue) const;
    std::int32_t TryGetIntFromResource(std::string_view key, std::int32_t defaultValue) const;

    // Raised after every successful request. Process-wide.
    static Engine::Event<>& OnRemoteConfigReceived();

    // The version adopted by the last successful request; absent until then.
    const std::optional<std::string>& CurrentRemoteConfigResourceVersion() const { return m_currentVersion; }

    // The parsing rules, shared with the dictionary's override values.
    static std::optional<float> ParseFloat(std::string_view text);
    static std::optional<std::int32_t> ParseInt(std::string_view text);
    static std::vector<std::string> SplitList(std::string_view text);

    float PlayTimeBeforeBannerAdverts() const { return m_values.m_playTimeBeforeBannerAdverts; }
    float PlayTimeBeforeInterstitialAdverts() const { return m_values.m_playTimeBeforeInterstitialAdverts; }
    float MinPlayTimeBetweenInterstitialAdverts() const { return m_values.m_minPlayTimeBetweenInterstitialAdverts; }
    std::int32_t PlayCountBeforeFacebookConnect() const { return m_values.m_playCountBeforeFacebookConnect; }
    float PlayTimeBeforeRateGameUpsell() const { return m_values.m_playTimeBeforeRateGameUpsell; }
    float PlayTimeBetweenRateGameUpsells() const { return m_values.m_playTimeBetweenRateGameUpsells; }
    float PlayTimeBeforePushNotificationUpsell() const { return m_values.m_playTimeBeforePushNotificationUpsell; }
    float PlayTimeBetweenPushNotificationUpsells() const { return m_values.m_playTimeBetweenPushNotificationUpsells; }
    float PlayTimeBeforeFacebookConnectUpsell() const { return m_values.m_playTimeBeforeFacebookConnectUpsell; }
    float PlayTimeBetweenFacebookConnectUpsells() const { return m_values.m_playTimeBetweenFacebookConnectUpsells; }
    float InitialTimeRemaining() const { return m_values.m_initialTimeRemaining; }
    std::int32_t TimerDecayBounds1() const { return m_values.m_timerDecayBounds1; }
    std::int32_t TimerDecayBounds2() const { return m_values.m_timerDecayBounds2; }
    float TimeBonusForCorrectAnswer() const { return m_values.m_timeBonusForCorrectAnswer; }
    float TimeDecayScaleInitial() const { return m_values.m_timeDecayScaleInitial; }
    float TimeDecayIncreasePerWordEarly() const { return m_values.m_timeDecayIncreasePerWordEarly; }
    float TimeDecayIncreasePerWordMid() const { return m_values.m_timeDecayIncreasePerWordMid; }
    float TimeDecayIncreasePerWordLate() const { return m_values.m_timeDecayIncreasePerWordLate; }
    std::int32_t MaxBonus() const { return m_values.m_maxBonus; }
    std::int32_t DifficultyWordBounds1() const { return m_values.m_difficultyWordBounds1; }
    std::int32_t DifficultyWordBounds2() const { return m_values.m_difficultyWordBounds2; }
    std::int32_t DifficultyWordBounds3() const { return m_values.m_difficultyWordBounds3; }
    std::int32_t DifficultyWordBounds4() const { return m_values.m_difficultyWordBounds4; }
    float DifficultyPoolBoundsPercentage1() const { return m_values.m_difficultyPoolBoundsPercentage1; }
    float DifficultyPoolBoundsPercentage2() const { return m_values.m_difficultyPoolBoundsPercentage2; }
    float DifficultyPoolBoundsPercentage3() const { return m_values.m_difficultyPoolBoundsPercentage3; }
    float DifficultyPoolBoundsPercentage4() const { return m_values.m_difficultyPoolBoundsPercentage4; }
    float SpeedBonusTime() const { return m_values.m_speedBonusTime; }
    bool QuendlePointsEnabled() const { return m_values.m_quendlePointsEnabled == 1; }
    std::int32_t NumGamesBetweenQuendlePointsUpsell() const { return m_values.m_numGamesBetweenQuendlePointsUpsell; }
    std::int32_t NumGamesTillFirstQuendlePointsUpsell() const { return m_values.m_numGamesTillFirstQuendlePointsUpsell; }
    std::int32_t QuendlePointsPerWord() const { return m_values.m_quendlePointsPerWord; }
    const std::vector<std::string>& ProhibitedWordList() const { return m_prohibitedWordList; }
    const std::vector<std::string>& WordDifficultyOverrideList() const { return m_wordDifficultyOverrideList; }
    const std::vector<std::string>& WordDifficultyOverrideValueList() const { return m_wordDifficultyOverrideValueList; }
    const std::vector<std::string>& WordRarityOverrideList() const { return m_wordRarityOverrideList; }
    const std::vector<std::string>& WordRarityOverrideValueList() const { return m_wordRarityOverrideValueList; }

    static constexpr float PlayTimeBeforeKiip = 180.0f;
    static constexpr std::int32_t AdvertPriority_Upsell = 3;
    static constexpr std::int32_t AdvertPriority_Kiip = 2;
    static constexpr std::int32_t AdvertPriority_Interstitial = 1;

private:
    // The remote-configuration service once the backend's registry has one.
    std::shared_ptr<Quendle::Corvane::RemoteConfigService> FindService();
    // A real setting: the parsed value when finite, else the default.
    float ReadFloat(std::string_view key, float defaultValue) const;
    std::vector<std::string> ReadList(std::string_view key) const;

    std::shared_ptr<Quendle::Corvane::RemoteConfigService> m_service;
    std::shared_ptr<Quendle::Corvane::RemoteConfigResource> m_resource;
    std::optional<std::string> m_currentVersion;
    double m_lastRequestTime = std::numeric_limits<double>::lowest();

    // The keyed numbers, with their built-in defaults.
    struct Values {
        float m_playTimeBeforeBannerAdverts = 480.0f;
        float m_playTimeBeforeInterstitialAdverts = 720.0f;
        float m_minPlayTimeBetweenInterstitialAdverts = 360.0f;
        std::int32_t m_playCountBeforeFacebookConnect = 2;
        float m_playTimeBeforeRateGameUpsell = 360.0f;
        float m_playTimeBetweenRateGameUpsells = 5400.0f;
        float m_playTimeBeforePushNotificationUpsell = 600.0f;
        float m_playTimeBetweenPushNotificationUpsells = 3600.0f;
        float m_playTimeBeforeFacebookConnectUpsell = 720.0f;
        float m_playTimeBetweenFacebookConnectUpsells = 3300.0f;
        float m_initialTimeRemaining = 15.0f;
        std::int32_t m_timerDecayBounds1 = 40;
        std::int32_t m_timerDecayBounds2 = 80;
        float m_timeBonusForCorrectAnswer = 5.0f;
        float m_timeDecayScaleInitial = 1.0f;
        float m_timeDecayIncreasePerWordEarly = 0.025f;
        float m_timeDecayIncreasePerWordMid = 0.02f;
        float m_timeDecayIncreasePerWordLate = 0.015f;
        std::int32_t m_maxBonus = 10;
        std::int32_t m_difficultyWordBounds1 = 10;
        std::int32_t m_difficultyWordBounds2 = 20;
        std::int32_t m_difficultyWordBounds3 = 30;
        std::int32_t m_difficultyWordBounds4 = 50;
        float m_difficultyPoolBoundsPercentage1 = 0.05f;
        float m_difficultyPoolBoundsPercentage2 = 0.1f;
        float m_difficultyPoolBoundsPercentage3 = 0.25f;
        float m_difficultyPoolBoundsPercentage4 = 0.5f;
        float m_speedBonusTime = 1.45f;
        std::int32_t m_quendlePointsEnabled = 1;
        std::int32_t m_numGamesBetweenQuendlePointsUpsell = 6;
        std::int32_t m_numGamesTillFirstQuendlePointsUpsell = 2;
        std::int32_t m_quendlePointsPerWord = 2;
    };
    Values m_values;
    std::vector<std::string> m_prohibitedWordList;
    std::vector<std::string> m_wordDifficultyOverrideList;
    std::vector<std::string> m_wordDifficultyOverrideValueList;
    std::vector<std::string> m_wordRarityOverrideList;
    std::vector<std::string> m_wordRarityOverrideValueList;
};
