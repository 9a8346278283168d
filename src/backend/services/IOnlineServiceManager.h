#pragma once
// The registry of backend services.
//
// Services are kept in the order they were added. GetService<T> answers the first one that
// is a T (or derives from T), or null when there is none. How an added service is started
// is the registry's business. The registry shares the services with their users. Main
// thread only.

#include "backend/services/OnlineService.h"

#include <memory>
#include <vector>

namespace Quendle::Corvane {

class IOnlineServiceManager {
public:
    virtual ~IOnlineServiceManager() = default;

    virtual const std::vector<std::shared_ptr<OnlineService>>& Services() const = 0;
    virtual void AddService(std::shared_ptr<OnlineService> service) = 0;

    template <typename T>
    std::shared_ptr<T> GetService() const
    {
        for (const auto& service : Services()) {
            if (auto typed = std::dynamic_pointer_cast<T>(service))
                return typed;
        }
        return nullptr;
    }
};

} // namespace Quendle::Corvane
