/*
 * Ties device registration to the user service's login event. Start subscribes, the callback
 * filters out logins without a session, and RegisterDeviceInformation gathers the platform values
 * and sends them. The subscription captures this object, so the service and the token are kept
 * together to undo it on a restart or on destruction.
 */
#include "backend/login/DeviceService.h"

#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"
#include "core/platform/Parameters.h"

namespace Quendle::Corvane {

DeviceService::~DeviceService()
{
    if (m_userService && m_loginToken)
        m_userService->LoginChanged.Remove(m_loginToken);
}

void DeviceService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    // A repeated Start has to unsubscribe while m_userService still points to the service that
    // issued the token; otherwise the old callback would stay attached beside the new one.
    if (m_userService && m_loginToken)
        m_userService->LoginChanged.Remove(m_loginToken);
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
    if (m_userService) {
        m_loginToken = m_userService->LoginChanged.Add([this](const std::shared_ptr<User>& user) {
            if (user && user->IsAuthenticated())
                RegisterDeviceInformation();
        });
    }
}

void DeviceService::RegisterDeviceInformation()
{
    using Core::Parameters;
    if (Parameters::UDID().empty())
        return;
    Core::JSONObject arguments;
    arguments.Set("device_id_type", Core::JSONValue(DeviceIDType));
    arguments.Set("device_identifier", Core::JSONValue(Parameters::UDID()));
    arguments.Set("device_type", Core::JSONValue(Parameters::DeviceType()));
    arguments.Set("device", Core::JSONValue(Parameters::DeviceName()));
    arguments.Set("os_version", Core::JSONValue(Parameters::OsVersion()));
    arguments.Set("locale", Core::JSONValue(Parameters::Locale()));
    arguments.Set("carrier", Core::JSONValue(Parameters::Carrier()));
    arguments.Set("security_score", Core::JSONValue(static_cast<std::int32_t>(Parameters::SecurityScore())));
    // The user is read from the service at send time, not taken from the login event, so a direct
    // call of this method works the same way; without a user service it is null.
    const ServiceCall call{std::string(SetURL), m_userService ? m_userService->CurrentUser() : nullptr, true, true,
                           std::move(arguments)};
    ServiceCall::Send(m_requestManager, call.MakeRequest());
}

} // namespace Quendle::Corvane
