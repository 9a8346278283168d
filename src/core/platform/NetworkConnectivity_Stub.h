#pragma once
// Connectivity for platforms without a native receiver: always Online, never sends
// messages. Main thread only.

#include "core/platform/INetworkConnectivity.h"

namespace Quendle::Core::Platform {

class NetworkConnectivity_Stub final : public INetworkConnectivity {
public:
    void Start(const std::string& messageReceiverName) override;
    void Stop() override;
    NetworkState::Status GetNetworkState() override;
};

} // namespace Quendle::Core::Platform
