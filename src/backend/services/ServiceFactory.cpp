#include "backend/services/ServiceFactory.h"

#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"
#include "backend/services/MessagingService.h"
#include "backend/services/RemoteConfigService.h"

#include <type_traits>

namespace Quendle::Corvane {

namespace {

template <typename T>
ServiceFactory::Constructor Make()
{
    return [] { return std::static_pointer_cast<OnlineService>(std::make_shared<T>()); };
}

// Remote configuration without a live service in this build: nothing new ever arrives, so
// the game runs on its built-in and stored settings.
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

template <typename T = RemoteConfigService>
ServiceFactory::Constructor MakeRemoteConfig()
{
    if constexpr (std::is_abstract_v<T>)
        return Make<OfflineRemoteConfigService>();
    else
        return Make<T>();
}

} // namespace

ServiceFactory& ServiceFactory::Instance()
{
    static ServiceFactory factory;
    return factory;
}

ServiceFactory::ServiceFactory()
{
    RegisterServiceConstructor({"User", "1.0"}, Make<UserService>());
    RegisterServiceConstructor({"Leaderboard", "1.0"}, Make<Services::Deprecated::V1::LeaderboardService>());
    RegisterServiceConstructor({"RemoteConfig", "1.0"}, MakeRemoteConfig());
    RegisterServiceConstructor({"Messaging", "1.0"}, Make<Services::Deprecated::V1::MessagingService>());
    RegisterServiceConstructor({"Messaging", "1.1"}, Make<Services::Deprecated::V1_1::MessagingService>());
    RegisterServiceConstructor({"Messaging", "1.2"}, Make<MessagingService>());
}

void ServiceFactory::RegisterServiceConstructor(const ServiceVersionConfig::ServiceVersion& serviceVersion,
                                                Constructor constructor)
{
    m_constructors[serviceVersion] = std::move(constructor);
}

std::shared_ptr<OnlineService> ServiceFactory::ConstructService(std::string_view name, std::string_view version) const
{
    return ConstructService(ServiceVersionConfig::ServiceVersion{std::string(name), std::string(version)});
}

std::shared_ptr<OnlineService> ServiceFactory::ConstructService(const ServiceVersionConfig::ServiceVersion& serviceVersion) const
{
    const auto found = m_constructors.find(serviceVersion);
    if (found == m_constructors.end() || !found->second)
        return nullptr;
    return found->second();
}

} // namespace Quendle::Corvane
