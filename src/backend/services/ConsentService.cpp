/*
 * Asks the backend for the player's consent state and sends back the player's choice, translating
 * between wire texts and enums. A check passes its answer to Consent::Create, which either yields
 * a complete record or none, and the result becomes m_currentConsent before the operation and
 * callback hear of it. An update sends only the platform and action and leaves m_currentConsent
 * alone, so a fresh check is needed to see its effect. Start must run first, since it supplies the
 * user service whose current user both calls use.
 */
#include "backend/services/ConsentService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"
#include "backend/transport/LogID.h"
#include "core/logging/Log.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace Quendle::Corvane::Services {

namespace {

constexpr std::string_view c_platform = "android";

void LogError(const std::string& message)
{
    Core::Logging::Log::Error(LogID::CORVANE(), message);
}

// The switch has no default; a number outside the enum falls through to "?", so logging a bad
// value does not throw.
std::string_view StatusName(ConsentStatus status)
{
    switch (status) {
    case ConsentStatus::NoneProvided: return "NoneProvided";
    case ConsentStatus::Pending: return "Pending";
    case ConsentStatus::Provided: return "Provided";
    }
    return "?";
}

std::string_view ActionName(ConsentAction action)
{
    switch (action) {
    case ConsentAction::Rejected: return "Rejected";
    case ConsentAction::OptIn: return "OptIn";
    case ConsentAction::OptOut: return "OptOut";
    case ConsentAction::None: return "None";
    }
    return "?";
}

// Any value other than UserCanOptOut prints as UserMustOptIn.
std::string_view ActionTypeName(UserConsentActionType type)
{
    return type == UserConsentActionType::UserCanOptOut ? "UserCanOptOut" : "UserMustOptIn";
}

// A value a conversion failed on; its message is logged and the record fails.
struct ConsentFailure {
    std::string message;
};

// Checks presence only: a key holding null is returned like any other, and the caller checks its
// type. The reference points into the tree, so it is valid only while the tree lives.
const Core::JSONValue& Needed(const Core::JSONObject& tree, std::string_view key)
{
    const Core::JSONValue* value = tree.Find(key);
    if (value == nullptr)
        throw ConsentFailure{"[CORVANE CONSENT SERVICE] Response from server lacks \"" + std::string(key) + "\""};
    return *value;
}

} // namespace

// The texts must stay in step with TryParseConsentAction, except that "none" has no parse there.
// Unlike ActionName, which is for logs, this throws on an unknown value so that it cannot reach
// the backend.
std::string ConsentHelpers::ToCorvaneString(ConsentAction action)
{
    switch (action) {
    case ConsentAction::Rejected: return "rejected";
    case ConsentAction::OptIn: return "opt_in";
    case ConsentAction::OptOut: return "opt_out";
    case ConsentAction::None: return "none";
    }
    throw std::invalid_argument("[CORVANE CONSENT SERVICE] Action to string " +
                                std::to_string(static_cast<std::int32_t>(action)) + " not supported. Update service code.");
}

// The output is set to NoneProvided before matching, so "needed" only has to return true, and an
// unknown text returns false with that same value. Callers must therefore test the result, not the
// status.
bool ConsentHelpers::TryParseConsentStatus(std::string_view text, ConsentStatus& status)
{
    status = ConsentStatus::NoneProvided;
    if (text == "needed")
        return true;
    if (text == "pending") {
        status = ConsentStatus::Pending;
        return true;
    }
    if (text == "completed") {
        status = ConsentStatus::Provided;
        return true;
    }
    return false;
}

// An unknown text returns false and leaves None in the output, overwriting whatever the caller had
// there.
bool ConsentHelpers::TryParseConsentAction(std::string_view text, ConsentAction& action)
{
    action = ConsentAction::None;
    if (text == "rejected")
        action = ConsentAction::Rejected;
    else if (text == "opt_in")
        action = ConsentAction::OptIn;
    else if (text == "opt_out")
        action = ConsentAction::OptOut;
    else
        return false;
    return true;
}

// Sets the stricter UserMustOptIn first, so an unknown text returns false with that value in the
// output.
bool ConsentHelpers::TryParseUserConsentRequirement(std::string_view text, UserConsentActionType& type)
{
    type = UserConsentActionType::UserMustOptIn;
    if (text == "opt_in")
        return true;
    if (text == "opt_out") {
        type = UserConsentActionType::UserCanOptOut;
        return true;
    }
    return false;
}

// Orders the message map, so keys that differ only in case are one entry: setting "Abc" and then
// "ABC" leaves one message, the second. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which bytes of 0x80 and above would give where char is signed.
bool Consent::IgnoringCase::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

// An unknown key gives an empty text, the same as a message stored empty, so callers cannot tell
// the two apart.
std::string Consent::GetKeyedMessage(std::string_view key) const
{
    const auto found = m_keyedLocalisedStrings.find(std::string(key));
    return found != m_keyedLocalisedStrings.end() ? found->second : std::string();
}

// Fills a local Consent step by step and returns it only at the end, so a failure midway never
// exposes a half-filled record. Missing required keys and wrong types fail the whole record;
// unknown optional texts keep the field's default.
std::optional<Consent> Consent::Create(const Core::JSONObject* data)
{
    if (data == nullptr)
        return std::nullopt;
    const Core::JSONObject* entity = AnswerReader::Object(*data, "consent");
    const Core::JSONArray* messages = AnswerReader::Array(*data, "messages");
    if (entity == nullptr || messages == nullptr)
        return std::nullopt;
    try {
        Consent consent;
        for (const Core::JSONValue& element : *messages) {
            const Core::JSONObject* message = element.AsObject();
            // One entry that is not an object rejects the whole answer, whereas an object lacking
            // its type or text is merely skipped below.
            if (message == nullptr) {
                LogError("[CORVANE CONSENT SERVICE] Response from server has malformed messages payload - message "
                         "entries aren't dictionaries.");
                return std::nullopt;
            }
            const auto type = AnswerReader::Text(*message, MESSAGE_TYPE_KEY);
            const auto text = AnswerReader::Text(*message, MESSAGE_VALUE_KEY);
            if (type && text)
                consent.SetKeyedMessage(*type, *text);
        }
        // The key must exist, but its value may be null, which gives an empty name. A number is
        // turned into text, so 42 becomes "42"; a scalar that yields no integer becomes "0".
        // Objects and arrays fail the record.
        const Core::JSONValue& name = Needed(*entity, "name");
        if (const std::string* text = name.AsString())
            consent.Name = *text;
        else if (name.AsObject() != nullptr || name.AsArray() != nullptr)
            throw ConsentFailure{"[CORVANE CONSENT SERVICE] \"name\" is not a text"};
        else
            consent.Name = name.IsNull() ? std::string() : std::to_string(AnswerReader::ToInteger<std::int64_t>(name).value_or(0));
        const auto priority = AnswerReader::ToInteger<std::int32_t>(Needed(*entity, "priority"));
        if (!priority)
            throw ConsentFailure{"[CORVANE CONSENT SERVICE] \"priority\" is not a 32-bit number"};
        consent.Priority = *priority;

        // The status and action sit at the top level of the answer, beside "consent", not inside
        // it.
        const auto status = AnswerReader::Text(*data, "status");
        if (!status || !ConsentHelpers::TryParseConsentStatus(*status, consent.Status)) {
            LogError("[CORVANE CONSENT SERVICE] Response from the server has an unrecognised status - client/server API "
                     "mismatch");
            return std::nullopt;
        }
        // Optional: a missing or unrecognised action leaves UserAction at None instead of failing
        // the record.
        if (const auto action = AnswerReader::Text(*data, "action")) {
            ConsentAction parsed = ConsentAction::None;
            if (ConsentHelpers::TryParseConsentAction(*action, parsed))
                consent.UserAction = parsed;
        }
        const Core::JSONObject* scheme = Needed(*entity, "consent_scheme").AsObject();
        if (scheme == nullptr)
            throw ConsentFailure{"[CORVANE CONSENT SERVICE] \"consent_scheme\" is not an object"};
        // The "opt" key is required, but a value that is not an object is passed over, leaving the
        // scheme id empty, the action type UserMustOptIn and the incentive flag false.
        if (const Core::JSONObject* opt = Needed(*scheme, "opt").AsObject()) {
            // Absence keeps the flag false; a value present with another type, even null, fails
            // the record.
            if (const Core::JSONValue* incentivised = opt->Find("incenvitised"); incentivised != nullptr) {
                const bool* flag = incentivised->AsBool();
                if (flag == nullptr)
                    throw ConsentFailure{"[CORVANE CONSENT SERVICE] \"incenvitised\" is not a bool"};
                consent.IsIncentivised = *flag;
            }
            if (const auto schemeId = AnswerReader::Text(*opt, "scheme_id"))
                consent.RegulatorySchemeID = *schemeId;
            if (const auto actionType = AnswerReader::Text(*opt, "user_action_type")) {
                UserConsentActionType parsed = UserConsentActionType::UserMustOptIn;
                if (ConsentHelpers::TryParseUserConsentRequirement(*actionType, parsed))
                    consent.UserActionType = parsed;
            }
        }
        return consent;
    } catch (const ConsentFailure& failure) {
        LogError(failure.message);
        return std::nullopt;
    }
}

// Gives a one-line summary; of the keyed messages it includes only the default one.
std::string Consent::ToString() const
{
    return "Consent entity: [Name]: " + Name.value_or("") + ", [Priority]: " + std::to_string(Priority) +
           ", [Scheme ID]: " + RegulatorySchemeID.value_or("") + ", [User Action Type]: " +
           std::string(ActionTypeName(UserActionType)) + ", [Status]: " + std::string(StatusName(Status)) +
           ", [User Action]: " + std::string(ActionName(UserAction)) +
           ", [Is Incentivised]: " + (IsIncentivised ? "True" : "False") + ", [Default String]: " + DefaultMessage();
}

void ConsentService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
    // Restarting drops the consent from an earlier run, so CurrentConsent() is empty until a check
    // succeeds.
    m_currentConsent.reset();
}

// The completion handler tells the operation and the callback the same result; a failed request
// and an answer that does not parse both arrive as none.
ConsentService::CheckOperation ConsentService::CheckConsentStatus(CheckCallback callback)
{
    Core::JSONObject arguments;
    arguments.Set("platform", Core::JSONValue(c_platform));
    const ServiceCall call{GetServiceURL("check"), m_userService ? m_userService->CurrentUser() : nullptr, true, true,
                           std::move(arguments)};
    return call.Start<std::optional<Consent>>(
        m_requestManager, [this, callback = std::move(callback)](Request& done, const CheckOperation& operation) {
            std::optional<Consent> consent;
            // Only a successful request touches m_currentConsent. If its answer does not parse,
            // the stored consent becomes none; if the request fails, the previous one stays.
            if (RequestSucceeded(done)) {
                consent = Consent::Create(done.ResponseData() ? &*done.ResponseData() : nullptr);
                m_currentConsent = consent;
            }
            if (operation != nullptr)
                operation->Complete(consent);
            if (callback)
                callback(consent);
        });
}

ConsentService::UpdateOperation ConsentService::UpdateConsent(ConsentAction action, UpdateCallback callback)
{
    // Rejected before anything is built, since None stands for the lack of an answer and is not a
    // choice to report.
    if (action == ConsentAction::None) {
        LogError("Consent updates must have a valid consent action. You can't say the user hasn't provided an action.");
        throw std::invalid_argument("[CORVANE CONSENT SERVICE] Invalid consent arg provided. Check your code!");
    }
    Core::JSONObject arguments;
    arguments.Set("platform", Core::JSONValue(c_platform));
    // An action outside the enum, such as 7, throws here, before a request is started.
    arguments.Set("action", Core::JSONValue(ConsentHelpers::ToCorvaneString(action)));
    const ServiceCall call{GetServiceURL("update"), m_userService ? m_userService->CurrentUser() : nullptr, true, true,
                           std::move(arguments)};
    return call.Start<bool>(m_requestManager,
                            [callback = std::move(callback)](Request& done, const UpdateOperation& operation) {
                                // Success is judged by the request alone; the body of the answer
                                // is not read.
                                const bool success = RequestSucceeded(done);
                                if (operation != nullptr)
                                    operation->Complete(success);
                                if (callback)
                                    callback(success);
                            });
}

} // namespace Quendle::Corvane::Services
