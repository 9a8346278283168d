/*
 * Turns the connectivity interface into static calls on one native class; an error in a result is
 * logged with its type and message and not passed on, so the caller carries on either way.
 */
#include "core/platform/NetworkConnectivity_Android.h"

#include "core/logging/Log.h"

namespace Quendle::Core::Platform {

NetworkConnectivity_Android::NetworkConnectivity_Android() : m_receiverClass(c_receiverClassName) {}

void NetworkConnectivity_Android::Start(const std::string& messageReceiverName)
{
    const Engine::NativeResult result = m_receiverClass.CallStatic("SetReceiverName", {messageReceiverName});
    if (const auto& error = result.Error()) {
        Logging::Log::Error(NetworkState::NetworkStateCategory(), "Core: Network receiver not registered - {0}: {1}",
                            error->type, error->message);
    }
}

void NetworkConnectivity_Android::Stop() {}

NetworkState::Status NetworkConnectivity_Android::GetNetworkState()
{
    const Engine::NativeResult result = m_receiverClass.CallStatic("IsConnected");
    if (const auto& error = result.Error()) {
        Logging::Log::Error(NetworkState::NetworkStateCategory(), "Core: Network state query failed - {0}: {1}",
                            error->type, error->message);
        return NetworkState::Status::Offline;
    }
    // A call can succeed and still hold no boolean; that also counts as Offline, but without a log
    // line, since only a native error is logged above.
    return result.As<bool>().value_or(false) ? NetworkState::Status::Online : NetworkState::Status::Offline;
}

} // namespace Quendle::Core::Platform
