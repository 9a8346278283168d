#pragma once
// Whether the machine can reach a network, asked of the operating system.
//
// The default probe counts the machine as connected when some interface other than
// loopback is up, running and carries an IPv4 or IPv6 address (getifaddrs). The answer is
// cached; Poll (run once per frame) asks again and tells the change handlers when it moved.
// Forced offline (--offline) answers false without probing; tests install their own probe.
// Main thread only; not copyable.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Engine {

class Reachability {
public:
    using Probe = std::function<bool()>;
    using ChangeHandler = std::function<void(bool connected)>;
    using HandlerId = std::uint64_t;

    // An empty probe means the system probe.
    explicit Reachability(Probe probe = {});
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // The process-wide instance, polled by the platform's frame-start handler.
    static Reachability& Instance();
    // The system probe: a non-loopback interface that is up, running and has an address.
    static bool ProbeInterfaces();

    // The cached answer; the first call probes.
    bool IsConnected();
    // Probes again; when the answer differs from the cached one the handlers run, in the
    // order they were added.
    void Poll();

    void SetProbe(Probe probe);
    void SetForcedOffline(bool offline);
    bool IsForcedOffline() const { return m_forcedOffline; }

    HandlerId AddChangeHandler(ChangeHandler handler);
    void RemoveChangeHandler(HandlerId id);

private:
    bool Ask() const;

    Probe m_probe;
    bool m_forcedOffline = false;
    std::optional<bool> m_connected;
    HandlerId m_nextId = 1;
    std::vector<std::pair<HandlerId, ChangeHandler>> m_handlers;
};

} // namespace Engine
