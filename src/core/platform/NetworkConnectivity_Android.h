#pragma once
// Connectivity through the native receiver class "com.quendle.NetworkStateReceiver".
//
// The class handle is opened when the object is made and held for its life. Start calls
// the static "SetReceiverName" with the receiver's object name; GetNetworkState calls the
// static "IsConnected" (true: Online, false: Offline). A native error is logged and read
// as Offline, so the state stays as it was. Stop does nothing. Main thread only.

#include "core/platform/INetworkConnectivity.h"
#include "engine/platform/NativeClass.h"

namespace Quendle::Core::Platform {

class NetworkConnectivity_Android final : public INetworkConnectivity {
public:
    static constexpr const char* c_receiverClassName = "com.quendle.NetworkStateReceiver";

    NetworkConnectivity_Android();

    void Start(const std::string& messageReceiverName) override;
    void Stop() override;
    NetworkState::Status GetNetworkState() override;

private:
    Engine::NativeClass m_receiverClass;
};

} // namespace Quendle::Core::Platform
