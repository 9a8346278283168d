#pragma once
// Registers this device with the backend ("/device/set", under the session) after every
// login that carries a session. Nothing is sent without a device id; the answer is not
// read and a failure changes nothing here. Registered as "Device" "1.0". Main thread only.

#include "backend/login/User.h"
#include "backend/services/OnlineService.h"
#include "engine/core/Event.h"

#include <memory>
#include <string_view>

namespace Quendle::Corvane {

class UserService;

class DeviceService : public OnlineService {
public:
    static constexpr std::string_view SetURL = "/device/set";
    static constexpr std::string_view DeviceIDType = "odin1_id";

    ~DeviceService() override;

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;
    void RegisterDeviceInformation();

private:
    std::shared_ptr<UserService> m_userService;
    Engine::EventToken m_loginToken;
};

} // namespace Quendle::Corvane
