#pragma once
// One named, versioned remote-configuration resource: a table of key → text.
//
// The version is text and is compared as text, never parsed. The service that holds the
// resource updates it in place, so a caller that keeps a reference sees every later
// version and its values. Shared by the service and its readers. Main thread only; not
// copyable.

#include <map>
#include <string>
#include <string_view>

namespace Quendle::Corvane {

class RemoteConfigService;

class RemoteConfigResource {
public:
    enum class ResourceState { NotInitialised = 0, LoadedOffline = 1, LoadedOnline = 2 };
    using Data = std::map<std::string, std::string, std::less<>>;

    RemoteConfigResource() = default;
    RemoteConfigResource(const RemoteConfigResource&) = delete;
    RemoteConfigResource& operator=(const RemoteConfigResource&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& Version() const { return m_version; }
    ResourceState State() const { return m_resourceState; }
    const Data& ResourceData() const { return m_kvpData; }

    // The value under `key`, or `defaultValue`.
    std::string GetResourceValue(std::string_view key, std::string_view defaultValue) const
    {
        const auto found = m_kvpData.find(key);
        return found != m_kvpData.end() ? found->second : std::string(defaultValue);
    }

private:
    friend class RemoteConfigService;

    std::string m_name;
    std::string m_version;
    ResourceState m_resourceState = ResourceState::NotInitialised;
    Data m_kvpData;
};

} // namespace Quendle::Corvane
