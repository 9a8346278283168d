#pragma once
// One named, versioned remote-configuration resource: a table of key -> text and, when the
// server describes one, a downloadable payload.
//
// The version is text and is compared as text, never parsed. Loading from a tree needs the
// texts "resource_name" and "resource_version"; "key_values", when it is an object,
// replaces the table with its text members (others are skipped) and, when missing, keeps
// the table; "payload" keeps the held description and download when its hash and CRC are
// the same, else replaces both. The service that holds the resource updates it in place, so
// a caller that keeps a reference sees every later version. Shared by the service and its
// readers. Main thread only; not copyable.

#include "backend/services/PayloadDescription.h"
#include "backend/services/PayloadDownload.h"
#include "core/json/JSONValue.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Corvane {

class RemoteConfigService;
class WWWDownloader;

class RemoteConfigResource : public std::enable_shared_from_this<RemoteConfigResource> {
public:
    enum class ResourceState { NotInitialised = 0, LoadedOffline = 1, LoadedOnline = 2 };
    enum class PayloadState { None = 0, Pending = 1, Error = 2, Downloaded = 3 };
    using Data = std::map<std::string, std::string, std::less<>>;
    using DownloadFinished = std::function<void()>;

    RemoteConfigResource() = default;
    RemoteConfigResource(const RemoteConfigResource&) = delete;
    RemoteConfigResource& operator=(const RemoteConfigResource&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& Version() const { return m_version; }
    ResourceState State() const { return m_resourceState; }
    const Data& ResourceData() const { return m_kvpData; }
    const std::optional<::Quendle::Corvane::PayloadDescription>& PayloadDescription() const { return m_payloadData; }
    const std::shared_ptr<PayloadDownload>& Payload() const { return m_payload; }
    void SetPayload(std::shared_ptr<PayloadDownload> payload) { m_payload = std::move(payload); }
    PayloadState PayloadLoadedState() const;

    // The value under `key`, or `defaultValue`.
    std::string GetResourceValue(std::string_view key, std::string_view defaultValue) const
    {
        const auto found = m_kvpData.find(key);
        return found != m_kvpData.end() ? found->second : std::string(defaultValue);
    }

    // Starts the payload download unless one is running or done without error (or `force`).
    void DownloadPayload(WWWDownloader* downloader, bool force, DownloadFinished onFinished);
    bool LoadFromDataTree(const Core::JSONObject& tree, bool online);
    Core::JSONObject ToDataTree() const;
    std::string ToString() const;

private:
    friend class RemoteConfigService;

    std::string m_name;
    std::string m_version;
    ResourceState m_resourceState = ResourceState::NotInitialised;
    Data m_kvpData;
    std::optional<::Quendle::Corvane::PayloadDescription> m_payloadData;
    std::shared_ptr<PayloadDownload> m_payload;
};

} // namespace Quendle::Corvane
