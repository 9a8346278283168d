/*
 * Gives a fixed Online answer and ignores the receiver name, so code that needs a connectivity
 * source can run unchanged.
 */
#include "core/platform/NetworkConnectivity_Stub.h"

namespace Quendle::Core::Platform {

void NetworkConnectivity_Stub::Start(const std::string& messageReceiverName)
{
    static_cast<void>(messageReceiverName);
}

void NetworkConnectivity_Stub::Stop() {}

NetworkState::Status NetworkConnectivity_Stub::GetNetworkState()
{
    return NetworkState::Status::Online;
}

} // namespace Quendle::Core::Platform
