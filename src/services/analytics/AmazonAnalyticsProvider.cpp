/*
 * Turns analytic events into custom events of the cloud manager and relays session resume and
 * pause to it. Resuming, pausing and sending each go through CreateManagerIfNeeded first, so the
 * identifier fields must be filled in before the first of them. Creation also remembers the
 * session file's path, which AddAMAEventData later reads to report the session and client ids.
 * Long text passes through Pieces, which counts UTF-16 units while walking UTF-8 bytes.
 */
#include "services/analytics/AmazonAnalyticsProvider.h"

#include "core/json/JSON.h"
#include "engine/core/GameObject.h"
#include "engine/platform/DataFolder.h"
#include "services/analytics/Analytics.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace Quendle::Analytics {

namespace {

// Byte length of the UTF-8 sequence starting with `lead`.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead >> 5) == 0x6)
        return 2;
    if ((lead >> 4) == 0xe)
        return 3;
    if ((lead >> 3) == 0x1e)
        return 4;
    // A stray continuation byte such as 0x80 matches no pattern and counts as one byte, so the
    // loop in Pieces moves forward on malformed text too.
    return 1;
}

// Cuts `text` into pieces of at most `units` UTF-16 units.
std::vector<std::string> Pieces(const std::string& text, std::size_t units)
{
    // With a limit of 255, 300 ASCII letters give pieces of 255 and 45. After 254 letters a
    // four-byte character would make 256, so the first piece closes at 254 and the character opens
    // the next. Empty text gives one empty piece.
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The minimum keeps a sequence cut off at the end of the text from reaching past it.
        const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        // Four-byte sequences encode characters outside the basic plane, which take a surrogate
        // pair in UTF-16; shorter ones take a single unit.
        const std::size_t width = length == 4 ? 2 : 1;
        if (count + width > units) {
            pieces.push_back(std::move(piece));
            piece.clear();
            count = 0;
        }
        piece.append(text, i, length);
        count += width;
        i += length;
    }
    pieces.push_back(std::move(piece));
    return pieces;
}

} // namespace

AmazonAnalyticsProvider::AmazonAnalyticsProvider(ManagerFactory factory)
    : m_factory(factory ? std::move(factory) : ManagerFactory(&CloudAnalyticsManager::GetOrCreate))
{
}

void AmazonAnalyticsProvider::CreateManagerIfNeeded()
{
    // This check comes before the early return, so it runs on each call and a hub made after the
    // manager still gets its dispatcher, but no second one.
    if (Analytics* hub = Analytics::Instance()) {
        if (hub->gameObject().GetComponent<CloudAnalyticsDispatcher>() == nullptr)
            hub->gameObject().AddComponent<CloudAnalyticsDispatcher>();
    }
    if (m_manager != nullptr)
        return;
    const CloudCredentials credentials{AccountIdentifier, IdentityPoolIdentifier, UnauthenticatedRole, AuthenticatedRole,
                                       CognitoRegion};
    CloudAnalyticsConfig config;
    config.allowUseDataNetwork = true;
    config.sessionTimeoutSeconds = 60;
    // The factory returns a reference, so only the address is kept and the provider does not own
    // the manager. Later changes to the identifier fields have no effect on it.
    m_manager = &m_factory(MobileAnalyticsApplicationIdentifier, credentials, MobileAnalyticsRegion, config);
    m_amaSessionPath = m_manager->SessionFile().string();
}

void AmazonAnalyticsProvider::ResumeSession()
{
    CreateManagerIfNeeded();
    if (m_manager != nullptr)
        m_manager->ResumeSession();
}

void AmazonAnalyticsProvider::PauseSession()
{
    CreateManagerIfNeeded();
    if (m_manager != nullptr)
        m_manager->PauseSession();
}

void AmazonAnalyticsProvider::Send(const AnalyticEvent& analyticEvent)
{
    CreateManagerIfNeeded();
    if (m_manager == nullptr)
        return;
    CloudCustomEvent event(analyticEvent.Name);
    // The variant holds exactly one alternative, so the order of these tests does not change the
    // result.
    for (const auto& [key, value] : analyticEvent.Attributes()) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            AddEventString(&event, key, *text);
        } else if (const auto* flag = std::get_if<bool>(&value)) {
            event.AddAttribute(key, *flag ? "True" : "False");
        } else if (const auto* enumeration = std::get_if<EnumValue>(&value)) {
            // The number is sent and the name is left out, unlike in AttributeText, which gives
            // the name.
            event.AddMetric(key, static_cast<double>(enumeration->value));
        } else if (const auto* number = std::get_if<std::int32_t>(&value)) {
            event.AddMetric(key, *number);
        } else if (const auto* wide = std::get_if<std::int64_t>(&value)) {
            // A double holds integers exactly only up to 2^53, so larger ones may be rounded.
            event.AddMetric(key, static_cast<double>(*wide));
        } else if (const auto* single = std::get_if<float>(&value)) {
            event.AddMetric(key, *single);
        } else if (const auto* real = std::get_if<double>(&value)) {
            event.AddMetric(key, *real);
        }
    }
    m_manager->RecordEvent(event);
}

void AmazonAnalyticsProvider::AddEventString(CloudCustomEvent* event, const std::string& name, const std::string& value)
{
    if (event == nullptr || name.empty())
        return;
    const std::string text = value.empty() ? std::string(" ") : value;
    std::vector<std::string> pieces = Pieces(text, c_maxAttributeUnits);
    // Text that fits keeps the plain name; the index is added only when there are several pieces,
    // as in NAME0 and NAME1 for 300 letters.
    if (pieces.size() == 1) {
        event->AddAttribute(name, std::move(pieces[0]));
        return;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i)
        event->AddAttribute(name + std::to_string(i), std::move(pieces[i]));
}

void AmazonAnalyticsProvider::AddAMAEventData(std::map<std::string, std::string>& data)
{
    // The error code overload makes a failing existence check count as absent instead of throwing.
    // No manager is created here, so before the first focus change or send the path is empty and
    // "session" is not set.
    std::error_code error;
    if (!m_amaSessionPath.empty() && std::filesystem::exists(m_amaSessionPath, error)) {
        std::ifstream in(m_amaSessionPath, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Core::JSONValue parsed = Core::JSON::Deserialise(text);
        if (const Core::JSONObject* object = parsed.AsObject()) {
            if (const Core::JSONValue* id = object->Find("_sessionId"); id != nullptr && id->AsString() != nullptr)
                data["session"] = *id->AsString();
        }
    }
    // The client id is looked up until one is found and then kept. Each step down to "client" and
    // "client_id" may give null, which leaves the id empty for a later call to try again.
    if (m_amazonClientId.empty() && m_manager != nullptr) {
        const Core::JSONValue context = Core::JSON::Deserialise(m_manager->ClientContextJson());
        const Core::JSONObject* object = context.AsObject();
        const Core::JSONValue* client = object != nullptr ? object->Find("client") : nullptr;
        const Core::JSONObject* clientObject = client != nullptr ? client->AsObject() : nullptr;
        const Core::JSONValue* id = clientObject != nullptr ? clientObject->Find("client_id") : nullptr;
        if (id != nullptr && id->AsString() != nullptr)
            m_amazonClientId = *id->AsString();
    }
    // Both keys are written on every call, with empty text while the id is unknown.
    data["ama_client_id"] = m_amazonClientId;
    data["udid"] = m_amazonClientId;
}

} // namespace Quendle::Analytics
