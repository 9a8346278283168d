#include "backend/services/RemoteConfigService.h"

#include <utility>

namespace Quendle::Corvane {

std::shared_ptr<RemoteConfigResource> RemoteConfigService::GetResource(std::string_view resourceName) const
{
    const auto found = m_resources.find(resourceName);
    return found != m_resources.end() ? found->second : nullptr;
}

RemoteConfigResource& RemoteConfigService::PutResource(std::string_view name, std::string version,
                                                       RemoteConfigResource::ResourceState state,
                                                       std::optional<RemoteConfigResource::Data> keyValues)
{
    auto found = m_resources.find(name);
    if (found == m_resources.end())
        found = m_resources.emplace(std::string(name), std::make_shared<RemoteConfigResource>()).first;
    RemoteConfigResource& resource = *found->second;
    resource.m_name = std::string(name);
    resource.m_version = std::move(version);
    resource.m_resourceState = state;
    if (keyValues)
        resource.m_kvpData = std::move(*keyValues);
    return resource;
}

void RemoteConfigService::DropResource(std::string_view name)
{
    const auto found = m_resources.find(name);
    if (found != m_resources.end())
        m_resources.erase(found);
}

} // namespace Quendle::Corvane
