#pragma once
// Consent: ConsentService checks which consent the backend needs from the player
// ("/consent/v1/check") and records the player's answer ("/consent/v1/update"); Consent is
// the record of a check, parsed strictly from its answer.
//
// Both calls run under the current user's session; the operation completes (with the
// record, none or false on failure) right before the callback runs. The last successful
// check is kept as CurrentConsent (none when its answer did not parse). An update with
// the action None is a programming error: it sends nothing, logs and throws
// std::invalid_argument. Wire texts compare exactly; message types compare ignoring case.
// Registered as "Consent" "1.0". Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "core/json/JSONValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services {

enum class ConsentStatus : std::int32_t { NoneProvided = 0, Pending = 1, Provided = 2 };
enum class ConsentAction : std::int32_t { Rejected = 0, OptIn = 1, OptOut = 2, None = 3 };
enum class UserConsentActionType : std::int32_t { UserMustOptIn = 0, UserCanOptOut = 1 };

namespace ConsentRegulatorySchemeID {
inline constexpr std::string_view GDPR = "GDPR";
inline constexpr std::string_view CCPA = "CCPA";
inline constexpr std::string_view iOS14 = "iOS14";
} // namespace ConsentRegulatorySchemeID

struct ConsentHelpers {
    // Throws std::invalid_argument for a value outside the four actions.
    static std::string ToCorvaneString(ConsentAction action);
    static bool TryParseConsentStatus(std::string_view text, ConsentStatus& status);
    static bool TryParseConsentAction(std::string_view text, ConsentAction& action);
    static bool TryParseUserConsentRequirement(std::string_view text, UserConsentActionType& type);
};

class Consent {
public:
    static constexpr std::string_view DEFAULT_MESSAGE_KEY = "CONSENT_MESSAGE_DEFAULT";
    static constexpr std::string_view INCENTIVISED_MESSAGE_KEY = "CONSENT_MESSAGE_INCENTIVISED";
    static constexpr std::string_view MESSAGE_TYPE_KEY = "message_type";
    static constexpr std::string_view MESSAGE_VALUE_KEY = "message";

    struct IgnoringCase {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    ConsentStatus Status = ConsentStatus::NoneProvided;
    ConsentAction UserAction = ConsentAction::None;
    UserConsentActionType UserActionType = UserConsentActionType::UserMustOptIn;
    std::optional<std::string> Name;
    std::int32_t Priority = 0;
    std::optional<std::string> RegulatorySchemeID;
    bool IsIncentivised = false;

    std::string GetKeyedMessage(std::string_view key) const;
    std::string DefaultMessage() const { return GetKeyedMessage(DEFAULT_MESSAGE_KEY); }
    std::string IncentivisedMessage() const { return GetKeyedMessage(INCENTIVISED_MESSAGE_KEY); }
    void SetKeyedMessage(std::string key, std::string message) { m_keyedLocalisedStrings[std::move(key)] = std::move(message); }

    // None for a missing or malformed answer (logged).
    static std::optional<Consent> Create(const Core::JSONObject* data);
    std::string ToString() const;

private:
    std::map<std::string, std::string, IgnoringCase> m_keyedLocalisedStrings;
};

class ConsentService : public OnlineService {
public:
    using CheckCallback = std::function<void(const std::optional<Consent>&)>;
    using UpdateCallback = std::function<void(bool)>;
    using CheckOperation = std::shared_ptr<AsyncCorvaneOperation<std::optional<Consent>>>;
    using UpdateOperation = std::shared_ptr<AsyncCorvaneOperation<bool>>;

    std::optional<std::string> ServiceURLName() const override { return "consent"; }
    std::optional<std::string> ServiceVersionString() const override { return "v1"; }
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    const std::optional<Consent>& CurrentConsent() const { return m_currentConsent; }

    CheckOperation CheckConsentStatus(CheckCallback callback = {});
    UpdateOperation UpdateConsent(ConsentAction action, UpdateCallback callback = {});

private:
    std::shared_ptr<UserService> m_userService;
    std::optional<Consent> m_currentConsent;
};

} // namespace Quendle::Corvane::Services
