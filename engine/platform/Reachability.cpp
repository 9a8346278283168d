#include "engine/platform/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace Engine {

Reachability::Reachability(Probe probe) : m_probe(std::move(probe)) {}

Reachability& Reachability::Instance()
{
    // Never destroyed: desktop classes held by the process-wide bridge listen to it until
    // the process ends, whatever order statics are torn down in.
    static Reachability* const s_instance = new Reachability();
    return *s_instance;
}

bool Reachability::ProbeInterfaces()
{
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0) {
        return false;
    }
    bool connected = false;
    constexpr unsigned c_wanted = IFF_UP | IFF_RUNNING;
    for (const ifaddrs* entry = interfaces; entry != nullptr && !connected; entry = entry->ifa_next) {
        const bool hasAddress = entry->ifa_addr != nullptr &&
                                (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        connected = hasAddress && (entry->ifa_flags & c_wanted) == c_wanted && (entry->ifa_flags & IFF_LOOPBACK) == 0;
    }
    ::freeifaddrs(interfaces);
    return connected;
}

bool Reachability::Ask() const
{
    if (m_forcedOffline) {
        return false;
    }
    return m_probe ? m_probe() : ProbeInterfaces();
}

bool Reachability::IsConnected()
{
    if (m_forcedOffline) {
        return false;
    }
    if (!m_connected) {
        m_connected = Ask();
    }
    return *m_connected;
}

void Reachability::Poll()
{
    const bool connected = Ask();
    if (m_connected == connected) {
        return;
    }
    const bool first = !m_connected.has_value();
    m_connected = connected;
    if (first) {
        // Nobody has seen an answer yet, so nothing changed for anyone.
        return;
    }
    // A handler may add or remove handlers; run the ones present now.
    const auto handlers = m_handlers;
    for (const auto& [id, handler] : handlers) {
        handler(connected);
    }
}

void Reachability::SetProbe(Probe probe)
{
    m_probe = std::move(probe);
}

void Reachability::SetForcedOffline(bool offline)
{
    m_forcedOffline = offline;
}

Reachability::HandlerId Reachability::AddChangeHandler(ChangeHandler handler)
{
    const HandlerId id = m_nextId++;
    m_handlers.emplace_back(id, std::move(handler));
    return id;
}

void Reachability::RemoveChangeHandler(HandlerId id)
{
    std::erase_if(m_handlers, [id](const auto& entry) { return entry.first == id; });
}

} // namespace Engine
