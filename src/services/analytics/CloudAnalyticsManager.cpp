/*
 * Turns custom events into outbox lines stamped with an application id, a client id and, while a
 * session runs, a session id. An empty m_sessionId means that no session runs, and ResumeSession
 * and PauseSession switch on it around their start and stop events. The client id is loaded or
 * made on first need and then served from memory. Recording and session changes first nudge the
 * identity fetch, whose result the event lines do not use.
 */
#include "services/analytics/CloudAnalyticsManager.h"

#include "core/json/JSON.h"
#include "engine/platform/DataFolder.h"
#include "services/analytics/AnalyticsOutbox.h"
#include "services/analytics/CloudIdentity.h"
#include "services/analytics/EngineAnalyticsService.h"

#include <fcntl.h>
#include <unistd.h>

#include <openssl/rand.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace Quendle::Analytics {

namespace {

// Writes 16 random bytes as lower-case hex in groups of 8-4-4-4-12: 32 digits, 4 hyphens and the
// terminator fill the 37 characters. The result is empty when the random generator fails.
std::string RandomId()
{
    unsigned char bytes[16] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return {};
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Best effort: a folder or file that cannot be made is passed over silently, and the caller goes
// on with the id it holds in memory. Earlier content is replaced, not appended to.
void WritePrivateFile(const std::filesystem::path& file, const std::string& text)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, text.data(), text.size());
    static_cast<void>(written);
    ::close(fd);
}

// A file that is missing or cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

CloudAnalyticsManager::CloudAnalyticsManager(std::string appId, CloudCredentials credentials, std::string region,
                                             CloudAnalyticsConfig config, AnalyticsOutbox& outbox,
                                             std::filesystem::path folder, CloudIdentity* identity)
    : m_appId(std::move(appId)), m_credentials(std::move(credentials)), m_region(std::move(region)), m_config(config),
      m_outbox(outbox), m_folder(std::move(folder)), m_identity(identity)
{
}

void CloudAnalyticsManager::RefreshIdentity()
{
    if (m_identity != nullptr)
        m_identity->Refresh(m_credentials.identityPool);
}

CloudAnalyticsManager& CloudAnalyticsManager::GetOrCreate(const std::string& appId, const CloudCredentials& credentials,
                                                          const std::string& region, const CloudAnalyticsConfig& config)
{
    static std::map<std::string, std::unique_ptr<CloudAnalyticsManager>> managers;
    // The application id alone is the key: a later call with the same id gets the first manager,
    // and its credentials, region and config arguments are ignored.
    std::unique_ptr<CloudAnalyticsManager>& manager = managers[appId];
    if (!manager) {
        manager = std::make_unique<CloudAnalyticsManager>(appId, credentials, region, config, AnalyticsOutbox::Instance(),
                                                          Engine::DataFolder::Path() / AnalyticsOutbox::c_folderName,
                                                          &CloudIdentity::Instance());
    }
    return *manager;
}

void CloudAnalyticsManager::RecordEvent(const CloudCustomEvent& event)
{
    RefreshIdentity();
    EngineAnalyticsService::Parameters attributes;
    attributes.reserve(event.Attributes().size() + 2);
    attributes.emplace_back("_app", m_appId);
    // Outside a session the attribute is left out rather than sent empty.
    if (!m_sessionId.empty())
        attributes.emplace_back("_session", m_sessionId);
    for (const auto& [key, value] : event.Attributes())
        attributes.emplace_back(key, value);
    m_outbox.Append(AnalyticsLine("cloud", event.Name(), ClientId(), attributes, event.Metrics()));
}

void CloudAnalyticsManager::ResumeSession()
{
    RefreshIdentity();
    if (!m_sessionId.empty())
        return;
    // The id is set before the start event is recorded, so "_session.start" already carries it as
    // "_session". A second call during a session returns above and keeps the running id.
    m_sessionId = RandomId();
    Core::JSONObject file;
    file.Set("_sessionId", m_sessionId);
    WritePrivateFile(SessionFile(), Core::JSON::Serialise(Core::JSONValue(std::move(file))).value_or("{}"));
    RecordEvent(CloudCustomEvent("_session.start"));
}

void CloudAnalyticsManager::PauseSession()
{
    RefreshIdentity();
    if (m_sessionId.empty())
        return;
    // Recorded before the id is cleared, so the stop event still belongs to the session it ends.
    RecordEvent(CloudCustomEvent("_session.stop"));
    m_sessionId.clear();
}

const std::string& CloudAnalyticsManager::ClientId()
{
    if (!m_clientId.empty())
        return m_clientId;
    const std::filesystem::path file = m_folder / "cloud_client.json";
    const Core::JSONValue stored = Core::JSON::Deserialise(ReadFile(file));
    if (const Core::JSONObject* object = stored.AsObject()) {
        if (const Core::JSONValue* id = object->Find("client_id"); id != nullptr && id->AsString() != nullptr)
            m_clientId = *id->AsString();
    }
    // Reached with an empty id when the file is missing, lacks a text "client_id" or holds an
    // empty one. The new id is written back so that the next run finds the same client.
    if (m_clientId.empty()) {
        m_clientId = RandomId();
        Core::JSONObject record;
        record.Set("client_id", m_clientId);
        WritePrivateFile(file, Core::JSON::Serialise(Core::JSONValue(std::move(record))).value_or("{}"));
    }
    return m_clientId;
}

std::string CloudAnalyticsManager::ClientContextJson()
{
    Core::JSONObject client;
    client.Set("client_id", ClientId());
    Core::JSONObject context;
    context.Set("client", std::move(client));
    return Core::JSON::Serialise(Core::JSONValue(std::move(context))).value_or("{}");
}

} // namespace Quendle::Analytics
