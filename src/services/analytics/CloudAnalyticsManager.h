#pragma once
// The desktop half of the cloud mobile-analytics SDK: identity-pool credentials (kept, not
// used: nothing here reaches a real cloud), one manager per application id, custom events
// with numeric metrics and text attributes, and the manager's session.
//
// RecordEvent writes one outbox line {"service":"cloud",...} (private keys dropped); the
// uplink delivers it to the analytics server. ResumeSession starts a session when none
// runs (a new random id written to the session file FOLDER/APPID_session_storage.json as
// {"_sessionId": ID}, mode 0600, and a "_session.start" event); PauseSession records
// "_session.stop". The client id is a random id kept in FOLDER/cloud_client.json and shown
// through ClientContextJson as {"client":{"client_id": ID}}. The identity-pool credentials
// come from the analytics server through CloudIdentity, asked for (never waited on) whenever
// the manager records or changes its session; they stay in memory. Main thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quendle::Analytics {

class AnalyticsOutbox;
class CloudIdentity;

struct CloudCredentials {
    std::string account, identityPool, unauthenticatedRole, authenticatedRole, region;
};

struct CloudAnalyticsConfig {
    bool allowUseDataNetwork = true;
    int sessionTimeoutSeconds = 60;
};

class CloudCustomEvent {
public:
    explicit CloudCustomEvent(std::string name) : m_name(std::move(name)) {}
    void AddMetric(std::string name, double value) { m_metrics.emplace_back(std::move(name), value); }
    void AddAttribute(std::string name, std::string value) { m_attributes.emplace_back(std::move(name), std::move(value)); }
    const std::string& Name() const { return m_name; }
    const std::vector<std::pair<std::string, double>>& Metrics() const { return m_metrics; }
    const std::vector<std::pair<std::string, std::string>>& Attributes() const { return m_attributes; }

private:
    std::string m_name;
    std::vector<std::pair<std::string, double>> m_metrics;
    std::vector<std::pair<std::string, std::string>> m_attributes;
};

class CloudAnalyticsManager {
public:
    CloudAnalyticsManager(std::string appId, CloudCredentials credentials, std::string region, CloudAnalyticsConfig config,
                          AnalyticsOutbox& outbox, std::filesystem::path folder, CloudIdentity* identity = nullptr);

    // The manager of `appId` (made on first call) writing to the game's outbox, with its
    // files in the data folder's analytics folder.
    static CloudAnalyticsManager& GetOrCreate(const std::string& appId, const CloudCredentials& credentials,
                                              const std::string& region, const CloudAnalyticsConfig& config);

    void RecordEvent(const CloudCustomEvent& event);
    void ResumeSession();
    void PauseSession();

    std::string ClientContextJson();
    std::filesystem::path SessionFile() const { return m_folder / (m_appId + "_session_storage.json"); }
    const std::string& AppId() const { return m_appId; }
    const CloudCredentials& Credentials() const { return m_credentials; }
    // Where the identity-pool credentials come from (null: nowhere, as in tests).
    const CloudIdentity* Identity() const { return m_identity; }

private:
    const std::string& ClientId();
    void RefreshIdentity();

    std::string m_appId;
    CloudCredentials m_credentials;
    std::string m_region;
    CloudAnalyticsConfig m_config;
    AnalyticsOutbox& m_outbox;
    std::filesystem::path m_folder;
    std::string m_sessionId;
    std::string m_clientId;
    CloudIdentity* m_identity = nullptr;
};

} // namespace Quendle::Analytics
