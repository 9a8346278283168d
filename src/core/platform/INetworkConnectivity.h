#pragma once
// The platform side of the network state: where connectivity answers come from.
//
// Start names the scene object that is to receive connectivity changes as the native
// message "OnNetworkConnectivityChanged"; Stop ends that (nothing in the game calls it);
// GetNetworkState answers the platform's view now. Owned by NetworkState. Main thread only.

#include "core/platform/NetworkState.h"

#include <string>

namespace Quendle::Core::Platform {

class INetworkConnectivity {
public:
    virtual ~INetworkConnectivity() = default;

    virtual void Start(const std::string& messageReceiverName) = 0;
    virtual void Stop() = 0;
    virtual NetworkState::Status GetNetworkState() = 0;
};

} // namespace Quendle::Core::Platform
