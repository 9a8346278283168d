#pragma once
// The remote configuration as the game and its boot read it: the named resources the app
// holds, whether the latest configuration has come from the server, and the request for it.
//
// GetResource answers the held resource of that name, shared, or null. A resource that
// comes again under a name already held is updated in place (PutResource), so references
// kept by callers see the new version; one that is dropped stays readable by whoever keeps
// it but is no longer held. How the latest configuration is fetched, merged and stored
// belongs to the implementation of RequestLatestConfig, which completes the operation it
// returns with false on a failed request. Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "backend/services/RemoteConfigResource.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Corvane {

class RemoteConfigService : public OnlineService {
public:
    using ResourceMap = std::map<std::string, std::shared_ptr<RemoteConfigResource>, std::less<>>;
    using ConfigsRetrieved = std::function<void(bool)>;

    static constexpr std::string_view c_offlineResourcesKey = "crvn:rc:r";

    std::shared_ptr<RemoteConfigResource> GetResource(std::string_view resourceName) const;
    const ResourceMap& Resources() const { return m_resources; }
    bool ConfigLoadedFromServer() const { return m_configUpdated; }

    virtual std::shared_ptr<AsyncCorvaneOperation<bool>> RequestLatestConfig(bool forceGetAll,
                                                                           ConfigsRetrieved onConfigsRetrieved) = 0;

protected:
    // Holds the resource under `name`, updating the one already held in place. Without
    // `keyValues` the held values stay as they are.
    RemoteConfigResource& PutResource(std::string_view name, std::string version,
                                      RemoteConfigResource::ResourceState state,
                                      std::optional<RemoteConfigResource::Data> keyValues);
    void DropResource(std::string_view name);
    void SetConfigLoadedFromServer(bool updated) { m_configUpdated = updated; }

private:
    bool m_configUpdated = false;
    ResourceMap m_resources;
};

} // namespace Quendle::Corvane
