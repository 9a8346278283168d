/*
 * Turns the key and text pairs of a remote resource into typed settings. Initialise waits for the
 * service and loads the copy it holds; Reload limits how often RequestRemoteContent asks for a
 * newer one. Both paths end in LoadFromResource, which rewrites every keyed number and list from
 * m_resource through the parsers and range limits here. The coroutines share m_service, m_resource
 * and m_currentVersion, and the event is raised after the values are in place, so handlers read
 * the new ones.
 */
#include "game/settings/RemoteConfigSettings.h"

#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/RemoteConfigResource.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A fixed set of six characters, so the result does not depend on the device's locale.
bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimWhiteSpace(std::string_view text)
{
    // Text made only of white space ends up empty, which both number parsers reject.
    while (!text.empty() && IsWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes one optional leading sign off `text`; true when it was a minus.
bool TakeSign(std::string_view& text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        const bool negative = text.front() == '-';
        // Only one sign is taken. In "--5" the second minus stays in the text and fails the digit
        // checks that follow.
        text.remove_prefix(1);
        return negative;
    }
    return false;
}

// digits [. digits] | . digits, then an optional exponent; the whole text must match.
bool IsPlainReal(std::string_view text)
{
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // an empty text fail.
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        // An exponent mark needs at least one digit after it: "1e3" passes, "1e" and "1e+" do not.
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == text.size();
}

} // namespace

std::optional<float> RemoteConfigSettings::ParseFloat(std::string_view text)
{
    text = TrimWhiteSpace(text);
    const bool negative = TakeSign(text);
    // Checked first because from_chars also accepts words such as "inf" and "nan", and stops
    // quietly at trailing characters as in "1.5x".
    if (!IsPlainReal(text)) {
        return std::nullopt;
    }
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // A number too large for a float, such as "1e50", is reported as an error here and gives no
    // value.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // For " -1.5e1 " the spaces and the minus are gone by now, the rest reads as 15 and the result
    // is -15.
    return negative ? -value : value;
}

std::optional<std::int32_t> RemoteConfigSettings::ParseInt(std::string_view text)
{
    text = TrimWhiteSpace(text);
    const bool negative = TakeSign(text);
    // The empty test is needed because all_of is true for an empty range, which would let a lone
    // sign through.
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) {
        return std::nullopt;
    }
    // Read with the sign in place so that the lowest value still fits.
    std::string signedText;
    signedText.reserve(text.size() + 1);
    if (negative) {
        // A plus is not put back, since from_chars does not accept one.
        signedText.push_back('-');
    }
    signedText.append(text);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // Catches digits beyond the 32-bit range: "2147483648" gives no value, "-2147483648" does.
    if (error != std::errc() || end != signedText.data() + signedText.size()) {
        return std::nullopt;
    }
    return value;
}

std::vector<std::string> RemoteConfigSettings::SplitList(std::string_view text)
{
    std::vector<std::string> pieces;
    for (;;) {
        const std::size_t comma = text.find(',');
        // Without a comma the count is npos and substr takes the rest. So "a,,b" gives "a", "" and
        // "b", and an empty text gives one empty piece, not an empty list.
        pieces.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return pieces;
        }
        text.remove_prefix(comma + 1);
    }
}

Engine::Event<>& RemoteConfigSettings::OnRemoteConfigReceived()
{
    // A function-local static is built at first use, so listeners can subscribe before the
    // component exists.
    static Engine::Event<> s_onRemoteConfigReceived;
    return s_onRemoteConfigReceived;
}

std::shared_ptr<Quendle::Corvane::RemoteConfigService> RemoteConfigSettings::FindService()
{
    // The service is looked up until one is found and then kept. Null means not yet available, and
    // the coroutines try again in the next frame.
    if (!m_service) {
        if (Quendle::Corvane::IOnlineServiceManager* services = Quendle::Corvane::CoreObjectManager::ServiceManager()) {
            m_service = services->GetService<Quendle::Corvane::RemoteConfigService>();
        }
    }
    return m_service;
}

Engine::Task RemoteConfigSettings::Initialise()
{
    while (!FindService()) {
        co_await Engine::NextFrame();
    }
    std::shared_ptr<Quendle::Corvane::RemoteConfigResource> returned = m_service->GetResource(c_resourceName);
    // A held resource is replaced only by one of another version, so a null answer never drops it.
    // m_currentVersion is left alone, which matters for the first request later on.
    if (!m_resource || (returned && returned->Version() != m_resource->Version())) {
        m_resource = std::move(returned);
    }
    LoadFromResource();
}

void RemoteConfigSettings::Reload()
{
    const Quendle::Corvane::IRequestManager* connection = Quendle::Corvane::CoreObjectManager::ServerConnection();
    // Returns before the time is stamped, so a call without a ready connection does not use up the
    // waiting period.
    if (connection == nullptr || !connection->IsReady()) {
        return;
    }
    const double now = Engine::Time::realtimeSinceStartup();
    // The comparison is strict: after a request at 100 s, a call at 700 s is still refused. The
    // first call passes because the initial time is the lowest double.
    if (now > m_lastRequestTime + c_minTimeBetweenRequests) {
        // Stamped before the outcome is known, so a failed request also starts the waiting period.
        m_lastRequestTime = now;
        StartCoroutine(RequestRemoteContent());
    }
}

Engine::Task RemoteConfigSettings::RequestRemoteContent()
{
    while (!FindService()) {
        co_await Engine::NextFrame();
    }
    const std::shared_ptr<Quendle::Corvane::AsyncCorvaneOperation<bool>> operation =
        m_service->RequestLatestConfig(false, nullptr);
    if (!operation) {
        co_return;
    }
    co_await *operation;
    // A failed request leaves the settings as they were and raises no event.
    if (!operation->IsSuccessful()) {
        co_return;
    }
    std::shared_ptr<Quendle::Corvane::RemoteConfigResource> resource = m_service->GetResource(c_resourceName);
    // An absent m_currentVersion lets the first successful request adopt its resource even when
    // Initialise already holds the same version; that is how the version becomes recorded.
    if (resource && (!m_resource || !m_currentVersion || resource->Version() != *m_currentVersion)) {
        m_resource = std::move(resource);
        // Read through m_resource because the local pointer has just been moved from.
        m_currentVersion = m_resource->Version();
        LoadFromResource();
    }
    OnRemoteConfigReceived().Raise();
}

float RemoteConfigSettings::TryGetFloatFromResource(std::string_view key, float defaultValue) const
{
    if (!m_resource) {
        return defaultValue;
    }
    const auto& data = m_resource->ResourceData();
    const auto found = data.find(key);
    if (found == data.end()) {
        return defaultValue;
    }
    // The parsed number is returned as it stands; the limits that protect a round are applied in
    // LoadFromResource.
    return ParseFloat(found->second).value_or(defaultValue);
}

std::int32_t RemoteConfigSettings::TryGetIntFromResource(std::string_view key, std::int32_t defaultValue) const
{
    if (!m_resource) {
        return defaultValue;
    }
    const auto& data = m_resource->ResourceData();
    const auto found = data.find(key);
    if (found == data.end()) {
        return defaultValue;
    }
    return ParseInt(found->second).value_or(defaultValue);
}

float RemoteConfigSettings::ReadFloat(std::string_view key, float defaultValue) const
{
    const float value = TryGetFloatFromResource(key, defaultValue);
    // Filtered before any limit is applied, because std::max and std::clamp as used below would
    // let a NaN through.
    return std::isfinite(value) ? value : defaultValue;
}

std::vector<std::string> RemoteConfigSettings::ReadList(std::string_view key) const
{
    // The resource must be present; LoadFromResource has checked it before calling. A missing key
    // gives an empty list, unlike a key with empty text, which gives one empty piece.
    const auto& data = m_resource->ResourceData();
    const auto found = data.find(key);
    return found == data.end() ? std::vector<std::string>() : SplitList(found->second);
}

void RemoteConfigSettings::LoadFromResource()
{
    // Without a resource the present values stay, which are the built-in defaults until a first
    // load.
    if (!m_resource) {
        return;
    }
    // The built-in defaults, repeated here because a key that disappears from the resource
    // brings its setting back to them.
    const Values defaults;
    const auto real = [this](std::string_view key, float defaultValue) { return ReadFloat(key, defaultValue); };
    const auto integer = [this](std::string_view key, std::int32_t defaultValue) {
        return TryGetIntFromResource(key, defaultValue);
    };
    const auto nonNegative = [](float value) { return std::max(value, 0.0f); };
    // The upper limit is the largest float below 1, so a configured 1.0 or 5.0 ends just under 1
    // and the range stays half open.
    const auto fraction = [](float value) { return std::clamp(value, 0.0f, std::nextafter(1.0f, 0.0f)); };

    m_values.m_playTimeBeforeBannerAdverts = real("BeforeShowBannersTime", defaults.m_playTimeBeforeBannerAdverts);
    m_values.m_playTimeBeforeInterstitialAdverts = real("BeforeShowInterstitialsTime", defaults.m_playTimeBeforeInterstitialAdverts);
    m_values.m_minPlayTimeBetweenInterstitialAdverts =
        real("BetweenInterstitialMinTime", defaults.m_minPlayTimeBetweenInterstitialAdverts);
    m_values.m_playCountBeforeFacebookConnect = integer("BeforeFacebookMinPlayCount", defaults.m_playCountBeforeFacebookConnect);
    m_values.m_playTimeBeforeRateGameUpsell = real("BeforeShowRateGameUpsellTime", defaults.m_playTimeBeforeRateGameUpsell);
    m_values.m_playTimeBetweenRateGameUpsells = real("BetweenRateGameUpsellsTime", defaults.m_playTimeBetweenRateGameUpsells);
    m_values.m_playTimeBeforePushNotificationUpsell =
        real("BeforePushNotificationUpsellTime", defaults.m_playTimeBeforePushNotificationUpsell);
    m_values.m_playTimeBetweenPushNotificationUpsells =
        real("BetweenPushNotificationUpsellsTime", defaults.m_playTimeBetweenPushNotificationUpsells);
    m_values.m_playTimeBeforeFacebookConnectUpsell =
        real("BeforeFacebookConnectUpsellTime", defaults.m_playTimeBeforeFacebookConnectUpsell);
    m_values.m_playTimeBetweenFacebookConnectUpsells =
        real("BetweenFacebookConnectUpsellsTime", defaults.m_playTimeBetweenFacebookConnectUpsells);
    m_values.m_initialTimeRemaining = real("InitialTimeRemaining", defaults.m_initialTimeRemaining);
    // Zero and negative times go back to the default instead of being clamped, since a clamp to
    // zero would leave a round with no time at the start.
    if (!(m_values.m_initialTimeRemaining > 0.0f)) {
        m_values.m_initialTimeRemaining = defaults.m_initialTimeRemaining;
    }
    m_values.m_timerDecayBounds1 = integer("TimerDecayBounds1", defaults.m_timerDecayBounds1);
    m_values.m_timerDecayBounds2 = integer("TimerDecayBounds2", defaults.m_timerDecayBounds2);
    m_values.m_timeBonusForCorrectAnswer = real("TimeBonusForCorrectAnswer", defaults.m_timeBonusForCorrectAnswer);
    m_values.m_timeDecayScaleInitial = nonNegative(real("TimeDecayScaleInitial", defaults.m_timeDecayScaleInitial));
    m_values.m_timeDecayIncreasePerWordEarly =
        nonNegative(real("TimeDecayIncreasePerWordEarly", defaults.m_timeDecayIncreasePerWordEarly));
    m_values.m_timeDecayIncreasePerWordMid = nonNegative(real("TimeDecayIncreasePerWordMid", defaults.m_timeDecayIncreasePerWordMid));
    m_values.m_timeDecayIncreasePerWordLate =
        nonNegative(real("TimeDecayIncreasePerWordLate", defaults.m_timeDecayIncreasePerWordLate));
    // Clamped, not reset: a configured -4 becomes 0, while text that does not parse gives the
    // default of 10.
    m_values.m_maxBonus = std::max(integer("MaxBonus", defaults.m_maxBonus), 0);
    m_values.m_difficultyWordBounds1 = integer("DifficultyWordBounds1", defaults.m_difficultyWordBounds1);
    m_values.m_difficultyWordBounds2 = integer("DifficultyWordBounds2", defaults.m_difficultyWordBounds2);
    m_values.m_difficultyWordBounds3 = integer("DifficultyWordBounds3", defaults.m_difficultyWordBounds3);
    m_values.m_difficultyWordBounds4 = integer("DifficultyWordBounds4", defaults.m_difficultyWordBounds4);
    m_values.m_difficultyPoolBoundsPercentage1 =
        fraction(real("DifficultyPoolBoundsPercentage1", defaults.m_difficultyPoolBoundsPercentage1));
    m_values.m_difficultyPoolBoundsPercentage2 =
        fraction(real("DifficultyPoolBoundsPercentage2", defaults.m_difficultyPoolBoundsPercentage2));
    m_values.m_difficultyPoolBoundsPercentage3 =
        fraction(real("DifficultyPoolBoundsPercentage3", defaults.m_difficultyPoolBoundsPercentage3));
    m_values.m_difficultyPoolBoundsPercentage4 =
        fraction(real("DifficultyPoolBoundsPercentage4", defaults.m_difficultyPoolBoundsPercentage4));
    m_values.m_speedBonusTime = real("SpeedBonusTime", defaults.m_speedBonusTime);
    // Stored as a number; the getter reports true only for exactly 1, so 0, 2 or -1 all mean off.
    m_values.m_quendlePointsEnabled = integer("QuendlePointsEnabled", defaults.m_quendlePointsEnabled);
    m_values.m_numGamesBetweenQuendlePointsUpsell =
        integer("NumGamesBetweenQuendlePointsUpsell", defaults.m_numGamesBetweenQuendlePointsUpsell);
    m_values.m_numGamesTillFirstQuendlePointsUpsell =
        integer("NumGamesTillFirstQuendlePointsUpsell", defaults.m_numGamesTillFirstQuendlePointsUpsell);
    m_values.m_quendlePointsPerWord = integer("QuendlePointsPerWord", defaults.m_quendlePointsPerWord);
    // Each list is replaced as a whole, so a key that has gone from the resource empties its list.
    m_prohibitedWordList = ReadList("ProhibitedWords");
    m_wordDifficultyOverrideList = ReadList("WordDifficultyOverrideList");
    m_wordDifficultyOverrideValueList = ReadList("WordDifficultyOverrideValueList");
    m_wordRarityOverrideList = ReadList("WordRarityOverrideList");
    m_wordRarityOverrideValueList = ReadList("WordRarityOverrideValueList");
}
