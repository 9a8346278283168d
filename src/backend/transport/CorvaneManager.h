#pragma once
// The scene component that owns the backend connection.
//
// When enabled (once) it registers itself in CoreObjectManager as the request sender and
// the service registry (and the WWWDownloader on its object, added when missing, as the
// payload downloader, which downloads only from the backend's hosts), builds the configured services through ServiceFactory (the list in
// m_servicesUsed, or ServiceVersionConfig::DefaultConfig when there is none), installs the
// upgrade handler for OldAppVersion (a built-in one reading "APP MUST SET" when none was
// set), raises Initialised, starts every service in list order and registers the support
// link's backend identity.
//
// Connect(settings) creates a transport for the settings (replacing one made for other
// settings: the requests still in flight in the old one complete as failures) and sends the
// handshake, signed, to the settings' own address. An answer with a text "address" that
// the allow-list accepts (https to a configured host or the bootstrap host; http only on a
// loopback host) makes every later request go to that address and then makes the manager
// ready (ReadyStateChanged(true)); anything else leaves it not ready and the next attempt
// comes m_reconnectRetryWait (10) seconds later. Later handshakes go to the bootstrap
// address again. Losing the network (reachability polled each frame going to Offline) or
// ForceDisconnect make it not ready (ReadyStateChanged(false)); a returning network
// reconnects on the next frame.
//
// While not ready, SendRequest completes the request at once with (ServiceUnavailable,
// "SERVER NOT READY!", -1), without error dispatch. Each frame the manager copies its
// time-out and log level into the transport and runs its sweep; every finished request
// then runs the handlers registered for its Error, then those for its HTTP status, each in
// registration order. Main thread only; a scene component. Services are shared with their
// users; the transport is the manager's own.

#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceVersionConfig.h"
#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/IRequestErrorHandler.h"
#include "backend/transport/IRequestManager.h"
#include "backend/transport/RequestHasher.h"
#include "backend/transport/WWWRequestManager.h"
#include "core/platform/NetworkState.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::Net {
class WebClient;
}

namespace Quendle::Corvane {

namespace AppIntegration {
class ForceUpgradeHandler;
}
class WWWDownloader;

class CorvaneManager : public Engine::Component,
                       public IRequestManager,
                       public IRequestErrorHandler,
                       public IOnlineServiceManager {
    ENGINE_COMPONENT(CorvaneManager, "Quendle.Corvane.CorvaneManager")

public:
    using ReachabilitySource = std::function<Core::NetworkState::Status()>;

    static constexpr std::string_view c_notReadyText = "SERVER NOT READY!";
    static constexpr std::string_view c_builtInUpgradeText = "APP MUST SET";

    CorvaneManager();
    ~CorvaneManager() override;

    static void BindMembers(Engine::TypeBinder<CorvaneManager>& binder);

    // The mask of the signing key, from the backend settings (all zero without them).
    static RequestHasher::Mask ControlBytes();

    bool IsReady() const override { return m_isReady; }
    float RequestTimeout() const override { return m_requestTimeout; }
    void SetRequestTimeout(float seconds) override { m_requestTimeout = seconds; }
    void SendRequest(std::shared_ptr<Request> request) override;
    // The sweep runs in the frame step; nothing to do here.
    void UpdateRequests() override {}
    void SetLanguageAcceptHeader(std::string_view content) override;
    // The header text of a system language (SystemLanguageHeaderMappings).
    void SetLanguageAcceptHeaderForSystemLanguage(int systemLanguage);

    void HandleErrors(Request& request) override;
    void AddErrorHandler(Error error, HandleRequestError handler) override;
    void AddErrorHandler(std::int64_t httpStatusCode, HandleRequestError handler) override;
    void RemoveErrorHandler(Error error, const HandleRequestError& handler) override;
    void RemoveErrorHandler(std::int64_t httpStatusCode, const HandleRequestError& handler) override;

    const std::vector<std::shared_ptr<OnlineService>>& Services() const override { return m_services; }
    // Appends the service; when the list already held one, starts it at once.
    void AddService(std::shared_ptr<OnlineService> service) override;

    // With the current settings (or, when none were ever given, a ConnectionConfig of the
    // configuration list).
    void Connect();
    void Connect(std::shared_ptr<ConnectionConfig> settings);
    void ForceDisconnect();

    // The address requests go to now: the handshake's address once ready, else the
    // settings' own.
    std::string GetServerURL() const;
    RequestHasher GetHasher() const;
    bool IsInitialised() const noexcept { return m_initialised; }
    // This manager as the connection game code sends through.
    IRequestManager& Connection() noexcept { return *this; }
    const std::shared_ptr<ConnectionConfig>& CurrentConnectionConfig() const { return m_connectionConfig; }
    WWWRequestManager* Transport() const { return m_requestManager.get(); }

    // Seams for tests and the desktop: where reachability is read (NetworkState by
    // default), which web client carries the requests, the mask and the https hosts a
    // handshake may name (the configured ones by default).
    void SetReachabilitySource(ReachabilitySource source) { m_reachability = std::move(source); }
    void SetWebClient(Engine::Net::WebClient* client) { m_webClient = client; }
    void SetControlBytes(const RequestHasher::Mask& mask) { m_controlBytes = mask; }
    void SetAllowedHosts(std::vector<std::string> hosts) { m_allowedHosts = std::move(hosts); }

    Engine::Event<CorvaneManager&, bool> ReadyStateChanged;
    Engine::Event<CorvaneManager&> Initialised;

    // Authored with the scene.
    NetworkLogLevel m_logLevel = NetworkLogLevel::Off;
    float m_reconnectRetryWait = 10.0f;
    float m_requestTimeout = 15.0f;
    bool m_connectAutomatically = true;
    Engine::Handle<AppIntegration::ForceUpgradeHandler> m_upgradeHandler;
    std::shared_ptr<ServiceVersionConfig> m_servicesUsed = ServiceVersionConfig::GameConfig();

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Initialise();
    void CreateTransport();
    void Handshake();
    void OnHandshakeCompleted(Request& request);
    void SetReady(bool ready);
    Core::NetworkState::Status CurrentReachability() const;
    bool IsAllowedAddress(std::string_view address) const;
    static float Now();

    std::shared_ptr<ConnectionConfig> m_connectionConfig;
    std::unique_ptr<WWWRequestManager> m_requestManager;
    // Transports replaced during a sweep live until the next frame.
    std::vector<std::unique_ptr<WWWRequestManager>> m_retiredTransports;
    std::vector<std::shared_ptr<OnlineService>> m_services;
    std::map<Error, std::vector<HandleRequestError>> m_corvaneErrorHandlers;
    std::map<std::int64_t, std::vector<HandleRequestError>> m_httpErrorHandlers;
    bool m_isReady = false;
    Core::NetworkState::Status m_networkReachability = Core::NetworkState::Status::Offline;
    float m_nextReConnectTime = std::numeric_limits<float>::lowest();
    std::shared_ptr<Request> m_handshakeRequest;
    std::string m_languageAcceptHeader;
    bool m_initialised = false;
    ReachabilitySource m_reachability;
    Engine::Net::WebClient* m_webClient = nullptr;
    std::optional<RequestHasher::Mask> m_controlBytes;
    std::optional<std::vector<std::string>> m_allowedHosts;
    HandleRequestError m_upgradeErrorHandler;
    const WWWDownloader* m_downloader = nullptr;
};

} // namespace Quendle::Corvane
