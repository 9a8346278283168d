#pragma once
// The base of every backend service.
//
// A service with a URL name posts to "/{name}/{version}/{sub-path}"; one without (the
// default) posts to fixed paths. Start hands it the connection it sends through and the
// registry in which it finds the services it needs; the connection is referred to, not
// owned, and outlives the service. Services are shared by the registry and their users.
// Main thread only; not copyable.

#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Corvane {

class IRequestManager;
class IOnlineServiceManager;

class OnlineService {
public:
    OnlineService() = default;
    virtual ~OnlineService() = default;
    OnlineService(const OnlineService&) = delete;
    OnlineService& operator=(const OnlineService&) = delete;

    virtual std::optional<std::string> ServiceURLName() const { return std::nullopt; }
    virtual std::optional<std::string> ServiceVersionString() const { return std::nullopt; }
    // Stores the connection; a service that needs others looks them up here too.
    virtual void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager);

    std::string GetServiceURL(std::string_view subPart) const;

protected:
    IRequestManager* m_requestManager = nullptr;
};

} // namespace Quendle::Corvane
