#include "backend/transport/CorvaneManager.h"

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/Request.h"
#include "engine/core/Console.h"

#include <utility>

namespace Quendle::Corvane {

class CorvaneManager::Registry final : public IOnlineServiceManager {
public:
    const std::vector<std::shared_ptr<OnlineService>>& Services() const override { return m_services; }
    void AddService(std::shared_ptr<OnlineService> service) override { m_services.push_back(std::move(service)); }

private:
    std::vector<std::shared_ptr<OnlineService>> m_services;
};

class CorvaneManager::OfflineConnection final : public IRequestManager {
public:
    bool IsReady() const override { return false; }
    float RequestTimeout() const override { return m_timeout; }
    void SetRequestTimeout(float seconds) override { m_timeout = seconds; }
    void SendRequest(std::shared_ptr<Request> request) override
    {
        if (request)
            request->Complete(RequestStatus(Error::ServiceUnavailable, "SERVER NOT READY!", -1), std::nullopt);
    }
    void UpdateRequests() override {}
    void SetLanguageAcceptHeader(std::string_view content) override { m_language = content; }

private:
    std::string m_language;
    float m_timeout = 15.0f;
};

namespace {

// Remote configuration without a server: nothing new ever arrives.
class OfflineRemoteConfigService final : public RemoteConfigService {
public:
    std::shared_ptr<AsyncCorvaneOperation<bool>> RequestLatestConfig(bool, ConfigsRetrieved onConfigsRetrieved) override
    {
        auto operation = std::make_shared<AsyncCorvaneOperation<bool>>();
        operation->Complete(false);
        if (onConfigsRetrieved)
            onConfigsRetrieved(false);
        return operation;
    }
};

} // namespace

CorvaneManager::CorvaneManager()
    : m_registry(std::make_unique<Registry>()), m_connection(std::make_unique<OfflineConnection>())
{
}

CorvaneManager::~CorvaneManager() = default;

IOnlineServiceManager& CorvaneManager::Services() noexcept { return *m_registry; }

IRequestManager& CorvaneManager::Connection() noexcept { return *m_connection; }

void CorvaneManager::Awake()
{
    CoreObjectManager::SetServerConnection(m_connection.get());
    CoreObjectManager::SetServiceManager(m_registry.get());
    m_registry->AddService(std::make_shared<OfflineRemoteConfigService>());
    m_initialised = true;
    Initialised.Raise(*this);
    for (const auto& service : m_registry->Services())
        service->Start(m_connection.get(), m_registry.get());
}

void CorvaneManager::OnDestroy()
{
    CoreObjectManager::Release(m_connection.get());
    CoreObjectManager::Release(m_registry.get());
}

void CorvaneManager::Connect(std::string_view server)
{
    m_requestedServer = server;
    Engine::Console::Info("Backend: no live server in this build; playing offline (asked for " +
                             std::string(server) + ").");
}

} // namespace Quendle::Corvane
