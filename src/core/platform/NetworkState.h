#pragma once
// The current network reachability as a process-wide service, with an event on change.
//
// Created on first use (any static call below) as a scene object named "NetworkState"
// that lives until the application ends. At creation it asks the platform once: Online is
// taken at once (logged and raised inside the creation, so a subscriber whose subscription
// created the service does not see it and must read CurrentState); an Offline answer
// leaves Unknown until the platform's first message. Afterwards the native receiver's
// message "OnNetworkConnectivityChanged" ("true"/"false", any letter case, surrounding
// white space ignored; anything else counts as false) moves it between Online and Offline.
// A change is logged on the "NetworkState" category and raised to every subscriber in
// subscription order; a repeated state changes nothing. A throwing subscriber stops the
// later ones and reaches the message delivery, after the state is stored. Main thread only.

#include "core/singletons/SingletonBehaviour.h"
#include "engine/core/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Quendle::Core {

namespace Platform {
class INetworkConnectivity;
}

class NetworkState final : public SingletonBehaviour<NetworkState> {
    ENGINE_COMPONENT(NetworkState, "Quendle.Core.NetworkState")

public:
    enum class Status : std::int32_t {
        Offline = 0,
        Online = 1,
        Unknown = 2,
    };

    NetworkState();
    ~NetworkState() override;

    static void BindMembers(Engine::TypeBinder<NetworkState>& binder);

    // The id of the "NetworkState" log category, registered at first use.
    static int NetworkStateCategory();

    // Unknown when the service cannot be created (the runtime is not playing).
    static Status CurrentState();
    // An empty token when the service cannot be created.
    static Engine::EventToken AddNetworkStateChanged(std::function<void(Status)> callback);
    static void RemoveNetworkStateChanged(Engine::EventToken token);

    // The native receiver's message.
    void OnNetworkConnectivityChanged(const std::string& message);

protected:
    void RegisterInstance() override;

private:
    void SetNetworkState(Status state);

    Status m_currentState = Status::Unknown;
    Engine::Event<Status> m_networkStateChanged;
    std::unique_ptr<Platform::INetworkConnectivity> m_networkConnectivity;
};

// The enumerator's name: "Offline", "Online" or "Unknown".
std::string_view ToString(NetworkState::Status status);

} // namespace Quendle::Core
