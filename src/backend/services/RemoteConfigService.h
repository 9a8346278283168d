#pragma once
// The remote configuration: the named resources the app holds, the request for the latest
// ones, the offline copy in the save store and the payload downloads.
//
// Start loads the offline copy under "crvn:rc:r" (a JSON list of resource trees; anything
// else leaves no resources). RequestLatestConfig posts "/app_config/get" (signed, no
// session) with the versions held (all of them when not forced); a successful answer
// replaces the held set by the resources it names (updated in place, so references kept by
// callers see the new version; the others are dropped), rewrites and flushes the offline
// copy, then downloads the payloads still needed. Each load completes its own operation
// and callback once no payload is pending: true when none failed. A failed request reports
// false and changes nothing. ConfigLoadedFromServer is false from each request until that
// load has reported. Registered as "RemoteConfig" "1.0". Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "backend/services/RemoteConfigResource.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class WWWDownloader;

class RemoteConfigService : public OnlineService {
public:
    using ResourceMap = std::map<std::string, std::shared_ptr<RemoteConfigResource>, std::less<>>;
    using ConfigsRetrieved = std::function<void(bool)>;

    static constexpr std::string_view c_offlineResourcesKey = "crvn:rc:r";
    static constexpr std::string_view c_platform = "android";

    RemoteConfigService();
    ~RemoteConfigService() override;

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    std::shared_ptr<RemoteConfigResource> GetResource(std::string_view resourceName) const;
    const ResourceMap& Resources() const { return m_resources; }
    bool ConfigLoadedFromServer() const { return m_configUpdated; }
    bool ConfigPayloadsLoaded() const { return m_configPayloadsLoaded; }
    std::int32_t AppVersionForConfigs() const { return m_appVersionForConfigs; }
    void SetAppVersionForConfigs(std::int32_t version) { m_appVersionForConfigs = version; }
    // The downloader payloads go through; none refuses every download.
    void SetDownloader(WWWDownloader* downloader) { m_downloader = downloader; }

    virtual std::shared_ptr<AsyncCorvaneOperation<bool>> RequestLatestConfig(bool forceGetAll,
                                                                           ConfigsRetrieved onConfigsRetrieved);
    std::shared_ptr<AsyncCorvaneOperation<bool>> DownloadConfigPayloads(ConfigsRetrieved onPayloadsRetrieved);

    // Applies a successful answer; false when it holds no "resources" list.
    bool ApplyAnswer(const Core::JSONObject& answer);
    void LoadOfflineCopy();

protected:
    // Holds the resource under `name`, updating the one already held in place. Without
    // `keyValues` the held values stay as they are.
    RemoteConfigResource& PutResource(std::string_view name, std::string version,
                                      RemoteConfigResource::ResourceState state,
                                      std::optional<RemoteConfigResource::Data> keyValues);
    void DropResource(std::string_view name);
    void SetConfigLoadedFromServer(bool updated) { m_configUpdated = updated; }

private:
    struct Load {
        std::weak_ptr<AsyncCorvaneOperation<bool>> operation;
        ConfigsRetrieved callback;
        bool online = false;
        bool reported = false;
    };

    void DownloadPayloads(const std::shared_ptr<Load>& load);
    void CheckLoads();
    void CheckLoad(Load& load);

    std::int32_t m_appVersionForConfigs = 0;
    bool m_configUpdated = false;
    bool m_configPayloadsLoaded = false;
    ResourceMap m_resources;
    WWWDownloader* m_downloader = nullptr;
    std::vector<std::shared_ptr<Load>> m_loads;
    std::shared_ptr<RemoteConfigService*> m_alive;
};

} // namespace Quendle::Corvane
