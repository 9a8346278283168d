/*
 * Keeps one connectivity status and routes both of its sources, the query at registration and the
 * later native messages, through SetNetworkState, which drops repeats, stores the new value and
 * then raises the event. The static functions reach that status through Instance() and cope with
 * null by answering Unknown, an empty token or nothing at all.
 */
#include "core/platform/NetworkState.h"

#include "core/logging/ConsoleLog.h"
#include "core/logging/Log.h"
#include "core/platform/INetworkConnectivity.h"
#include "core/platform/NetworkConnectivity_Android.h"

namespace Quendle::Core {
namespace {

// Accepts only the word itself after trimming: " TRUE\n" gives true, while "1", "yes" and blank
// text give false.
bool ParseBoolean(std::string_view text)
{
    constexpr std::string_view c_whiteSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(c_whiteSpace);
    if (first == std::string_view::npos) {
        return false;
    }
    // The return above guarantees a non-blank character, so find_last_not_of cannot answer npos
    // here. For " true " the first index is 1 and the last 4, which gives a length of 4.
    const std::string_view trimmed = text.substr(first, text.find_last_not_of(c_whiteSpace) - first + 1);
    constexpr std::string_view c_true = "true";
    if (trimmed.size() != c_true.size()) {
        return false;
    }
    for (std::size_t i = 0; i < c_true.size(); ++i) {
        const char c = trimmed[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != c_true[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

NetworkState::NetworkState() = default;
NetworkState::~NetworkState() = default;

void NetworkState::BindMembers(Engine::TypeBinder<NetworkState>& binder)
{
    binder.Method("OnNetworkConnectivityChanged", &NetworkState::OnNetworkConnectivityChanged);
}

int NetworkState::NetworkStateCategory()
{
    static const int s_category = Logging::ConsoleLog::CreateCategory("NetworkState");
    return s_category;
}

NetworkState::Status NetworkState::CurrentState()
{
    NetworkState* instance = Instance();
    return instance != nullptr ? instance->m_currentState : Status::Unknown;
}

Engine::EventToken NetworkState::AddNetworkStateChanged(std::function<void(Status)> callback)
{
    NetworkState* instance = Instance();
    return instance != nullptr ? instance->m_networkStateChanged.Add(std::move(callback)) : Engine::EventToken{};
}

void NetworkState::RemoveNetworkStateChanged(Engine::EventToken token)
{
    if (NetworkState* instance = Instance()) {
        instance->m_networkStateChanged.Remove(token);
    }
}

void NetworkState::RegisterInstance()
{
    SingletonBehaviour<NetworkState>::RegisterInstance();
    m_networkConnectivity = std::make_unique<Platform::NetworkConnectivity_Android>();
    // Offline may also stand for a failed query, so it is not stored; a first message of "false"
    // then still counts as a change from Unknown.
    if (m_networkConnectivity->GetNetworkState() == Status::Online) {
        SetNetworkState(Status::Online);
    }
    m_networkConnectivity->Start(gameObject().name());
}

void NetworkState::OnNetworkConnectivityChanged(const std::string& message)
{
    SetNetworkState(ParseBoolean(message) ? Status::Online : Status::Offline);
}

void NetworkState::SetNetworkState(Status state)
{
    if (state == m_currentState) {
        return;
    }
    Logging::Log::Info(NetworkStateCategory(), "Core: Network State Changed - {0}", state);
    // Stored before raising, so a callback that reads CurrentState sees the same status it was
    // handed.
    m_currentState = state;
    m_networkStateChanged.Raise(m_currentState);
}

std::string_view ToString(NetworkState::Status status)
{
    switch (status) {
    case NetworkState::Status::Offline: return "Offline";
    case NetworkState::Status::Online: return "Online";
    case NetworkState::Status::Unknown: return "Unknown";
    }
    return "Unknown";
}

} // namespace Quendle::Core
