#pragma once
// Makes backend services from their (name, version) entry.
//
// Instance is the process-wide factory, made on first use with the constructors of every
// service this build has; RegisterServiceConstructor puts or replaces one. ConstructService
// answers a new service, or null for a pair nobody registered. Main thread only.

#include "backend/services/OnlineService.h"
#include "backend/services/ServiceVersionConfig.h"

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace Quendle::Corvane {

class ServiceFactory {
public:
    using Constructor = std::function<std::shared_ptr<OnlineService>()>;

    static ServiceFactory& Instance();

    void RegisterServiceConstructor(const ServiceVersionConfig::ServiceVersion& serviceVersion, Constructor constructor);
    std::shared_ptr<OnlineService> ConstructService(std::string_view name, std::string_view version) const;
    std::shared_ptr<OnlineService> ConstructService(const ServiceVersionConfig::ServiceVersion& serviceVersion) const;

private:
    ServiceFactory();

    std::unordered_map<ServiceVersionConfig::ServiceVersion, Constructor, ServiceVersionConfig::ServiceVersionHash>
        m_constructors;
};

} // namespace Quendle::Corvane
