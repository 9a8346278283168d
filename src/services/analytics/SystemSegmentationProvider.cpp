/*
 * Adds the current user's identifier and the advertising identifier to an event, both as text.
 */
#include "services/analytics/SystemSegmentationProvider.h"

#include "backend/login/User.h"
#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/CoreObjectManager.h"
#include "core/platform/Parameters.h"

#include <string>

namespace Quendle::Analytics {

void SystemSegmentationProvider::AttachCommonSegmentationParams(AnalyticEvent& analyticEvent)
{
    // Service manager, user service and user may each be absent; then the event simply gets no
    // "CorvaneID".
    if (Corvane::IOnlineServiceManager* services = Corvane::CoreObjectManager::ServiceManager()) {
        if (const auto userService = services->GetService<Corvane::UserService>()) {
            if (const auto& user = userService->CurrentUser())
                analyticEvent.AddString("CorvaneID", std::to_string(user->CorvaneID));
        }
    }
    // The key is added either way; with tracking off it holds the text "null" and the identifier
    // isn't read.
    const bool tracking = Core::Parameters::IsAdvertisingTrackingEnabled();
    analyticEvent.AddString("AdvertizingID", tracking ? std::string(Core::Parameters::AdvertisingID()) : std::string("null"));
}

} // namespace Quendle::Analytics
