/*
 * Keeps a table from service name and version to a function that makes that service, and builds
 * services from it on demand. The constructor fills the table when Instance is first called, and
 * ConstructService then looks up a pair and runs the stored function. Services are neither cached
 * nor started here, so asking twice for one pair gives two separate objects.
 */
#include "backend/services/ServiceFactory.h"

#include "backend/login/DeviceService.h"
#include "backend/login/UserService.h"
#include "backend/services/LeaderboardService.h"
#include "backend/services/MessagingService.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/services/TimeService.h"
#include "backend/services/AuthService.h"
#include "backend/services/leaderboard/LeaderboardService.h"
#include "backend/services/RewardService.h"
#include "backend/services/PollService.h"
#include "backend/services/ConsentService.h"
#include "backend/services/BlobService.h"
#include "backend/services/AWSServicesService.h"
#include "backend/services/PrivateUserStateService.h"
#include "backend/services/PublicUserStateService.h"
#include "backend/services/LimitedTimeEventService.h"


namespace Quendle::Corvane {

namespace {

// Only wraps the creation in a function, so registering a type does not construct it. The cast
// gives the pointer the type the table stores, while its control block still destroys a T.
template <typename T>
ServiceFactory::Constructor Make()
{
    return [] { return std::static_pointer_cast<OnlineService>(std::make_shared<T>()); };
}

} // namespace

ServiceFactory& ServiceFactory::Instance()
{
    // A function-local static is built once, on the first call, and then lives until the process
    // ends.
    static ServiceFactory factory;
    return factory;
}

ServiceFactory::ServiceFactory()
{
    RegisterServiceConstructor({"User", "1.0"}, Make<UserService>());
    RegisterServiceConstructor({"Time", "1.0"}, Make<TimeService>());
    RegisterServiceConstructor({"Leaderboard", "1.0"}, Make<Services::Deprecated::V1::LeaderboardService>());
    RegisterServiceConstructor({"RemoteConfig", "1.0"}, Make<RemoteConfigService>());
    RegisterServiceConstructor({"Device", "1.0"}, Make<DeviceService>());
    // Versions of one service are separate entries that may map to unrelated classes. Lookup needs
    // both texts to match exactly, with no fallback to a near version: "Messaging" "1.3" would
    // find nothing in this list.
    RegisterServiceConstructor({"Messaging", "1.0"}, Make<Services::Deprecated::V1::MessagingService>());
    RegisterServiceConstructor({"Messaging", "1.1"}, Make<Services::Deprecated::V1_1::MessagingService>());
    RegisterServiceConstructor({"Messaging", "1.2"}, Make<MessagingService>());
    RegisterServiceConstructor({"Auth", "1.0"}, Make<Services::Auth::AuthService>());
    RegisterServiceConstructor({"Leaderboard", "1.1"}, Make<Services::Leaderboard::LeaderboardService>());
    RegisterServiceConstructor({"Reward", "1.0"}, Make<Services::RewardService>());
    RegisterServiceConstructor({"Poll", "1.2"}, Make<Services::PollService>());
    RegisterServiceConstructor({"Consent", "1.0"}, Make<Services::ConsentService>());
    RegisterServiceConstructor({"Blob", "1.0"}, Make<Services::BlobService>());
    RegisterServiceConstructor({"AWSServices", "1.0"}, Make<Services::AWSServicesService>());
    RegisterServiceConstructor({"PrivateUserState", "1.0"}, Make<Services::PrivateUserStateService>());
    RegisterServiceConstructor({"PublicUserState", "1.0"}, Make<Services::PublicUserStateService>());
    RegisterServiceConstructor({"LimitedTimeEvent", "1.0"}, Make<Services::LimitedTimeEventService>());
}

void ServiceFactory::RegisterServiceConstructor(const ServiceVersionConfig::ServiceVersion& serviceVersion,
                                                Constructor constructor)
{
    // Assignment lets a later registration win over an earlier one, whereas emplace would keep the
    // first. Services already made are not affected.
    m_constructors[serviceVersion] = std::move(constructor);
}

std::shared_ptr<OnlineService> ServiceFactory::ConstructService(std::string_view name, std::string_view version) const
{
    return ConstructService(ServiceVersionConfig::ServiceVersion{std::string(name), std::string(version)});
}

std::shared_ptr<OnlineService> ServiceFactory::ConstructService(const ServiceVersionConfig::ServiceVersion& serviceVersion) const
{
    const auto found = m_constructors.find(serviceVersion);
    // The second test covers a pair registered with an empty function, since calling an empty
    // std::function throws.
    if (found == m_constructors.end() || !found->second)
        return nullptr;
    return found->second();
}

} // namespace Quendle::Corvane
