#pragma once
// The desktop's connectivity receiver, registered as "com.quendle.NetworkStateReceiver".
//
// Static methods: "SetReceiverName"(string) names the scene object that receives changes;
// "IsConnected"() answers the reachability now. Whenever the reachability answer changes
// while a receiver is named, the message "OnNetworkConnectivityChanged" with "true" or
// "false" is posted to that object. The registration keeps its state alive for as long as
// the bridge holds the class, and stops listening to the reachability when it is dropped;
// the reachability must outlive the bridge. Main thread only.

#include "engine/platform/DesktopNativeBridge.h"
#include "engine/platform/NativeMessage.h"
#include "engine/platform/Reachability.h"

#include <functional>

namespace Engine {

class DesktopNetworkStateReceiver {
public:
    static constexpr const char* c_className = "com.quendle.NetworkStateReceiver";
    static constexpr const char* c_messageMethod = "OnNetworkConnectivityChanged";

    using Post = std::function<void(NativeMessage)>;

    // `post` hands a message to the main-thread queue (NativeMessages::Post in the game).
    static void Register(DesktopNativeBridge& bridge, Reachability& reachability, Post post);
};

} // namespace Engine
