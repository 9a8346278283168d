/*
 * Carries the backend connection from scene start to teardown. Update drives it: it notices a lost
 * network, starts a handshake when one is due and then runs the transport's sweep, from which
 * completions come back into OnHandshakeCompleted and HandleErrors. The handshake goes straight to
 * the transport, while game requests pass SendRequest and its readiness test. Readiness, the
 * request in m_handshakeRequest and the time in m_nextReConnectTime together decide whether
 * another attempt may start. Because completions and event handlers can call back into the
 * manager, state is updated before they run, and a replaced transport is kept until the next
 * frame.
 */
#include "backend/transport/CorvaneManager.h"

#include "backend/login/User.h"
#include "backend/login/UserService.h"
#include "backend/services/CorvaneSupportInfoProvider.h"
#include "backend/services/ForceUpgradeHandler.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/services/ServiceFactory.h"
#include "backend/services/WWWDownloader.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/LogID.h"
#include "backend/transport/Request.h"
#include "backend/transport/ServerAddress.h"
#include "core/config/ConfigManager.h"
#include "core/config/CorvaneConfig.h"
#include "core/logging/Log.h"
#include "core/platform/Links.h"
#include "core/platform/SystemLanguageHeaderMappings.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/net/WebClient.h"

#include <algorithm>
#include <utility>

namespace Quendle::Corvane {

namespace {

// The backend identity of the support link, read from the user service at each call.
std::shared_ptr<CorvaneSupportInfoProvider> MakeSupportProvider(const std::shared_ptr<UserService>& userService)
{
    // Held weakly, so that the registered provider does not keep the user service alive. A null
    // service gives an empty weak pointer, and the provider then answers with nullopt.
    std::weak_ptr<UserService> weak = userService;
    return std::make_shared<CorvaneSupportInfoProvider>([weak]() -> std::optional<SupportIdentity> {
        const std::shared_ptr<UserService> service = weak.lock();
        if (!service || !service->CurrentUser())
            return std::nullopt;
        // The reference stays valid because `service` holds the user service until the function
        // returns.
        const User& user = *service->CurrentUser();
        SupportIdentity identity;
        identity.CorvaneID = user.CorvaneID;
        if (const UserAuthService* primary = user.PrimaryAuthService())
            identity.PrimaryAuthService = SupportIdentity::AuthService{primary->Type.value_or(""), primary->Token.value_or("")};
        return identity;
    });
}

// Calls the handlers stored under `key` in list order. One added during the run is called in the
// same run: with A and B listed, if A adds C, then B runs at index 1 and C at index 2.
template <typename Key>
void RunHandlers(std::map<Key, std::vector<HandleRequestError>>& handlers, const Key& key, Request& request)
{
    // The list is read again at every step: a handler may add or remove handlers.
    for (std::size_t i = 0;; ++i) {
        const auto found = handlers.find(key);
        if (found == handlers.end() || i >= found->second.size())
            return;
        // A copy, since the handler may remove itself or grow the list, which would destroy or
        // move the element being called.
        const HandleRequestError handler = found->second[i];
        handler(request);
    }
}

// Removes one entry equal to `handler`, so a handler registered twice must be removed twice. The
// emptied list stays in the map, where RunHandlers stops at once; an unknown key or handler
// changes nothing.
template <typename Key>
void RemoveFirst(std::map<Key, std::vector<HandleRequestError>>& handlers, const Key& key, const HandleRequestError& handler)
{
    const auto found = handlers.find(key);
    if (found == handlers.end())
        return;
    const auto entry = std::find(found->second.begin(), found->second.end(), handler);
    if (entry != found->second.end())
        found->second.erase(entry);
}

} // namespace

CorvaneManager::CorvaneManager() = default;

CorvaneManager::~CorvaneManager()
{
    // The transports complete what they still hold, and those completions may reach back
    // here: they go while every other member is still alive.
    m_retiredTransports.clear();
    // Does nothing after OnDestroy, which has already dropped the transport. Otherwise reset
    // clears the pointer before it deletes the object, so a completion that calls back here finds
    // no transport instead of a half-destroyed one.
    m_requestManager.reset();
}

void CorvaneManager::BindMembers(Engine::TypeBinder<CorvaneManager>& binder)
{
    // The bound name is a text of its own: renaming the member does not change it.
    binder.Field("m_reconnectRetryWait", &CorvaneManager::m_reconnectRetryWait);
    binder.Field("m_requestTimeout", &CorvaneManager::m_requestTimeout);
    binder.Field("m_connectAutomatically", &CorvaneManager::m_connectAutomatically);
    binder.Field("m_upgradeHandler", &CorvaneManager::m_upgradeHandler);
}

RequestHasher::Mask CorvaneManager::ControlBytes()
{
    const std::shared_ptr<Core::CorvaneConfig> settings = Core::CorvaneConfig::Configured();
    return settings ? settings->ControlBytes() : RequestHasher::Mask{};
}

// A float is fine enough for the retry wait: after 131072 seconds, about 36 hours, its steps are
// still only 1/64 second.
float CorvaneManager::Now() { return static_cast<float>(Engine::Time::realtimeSinceStartup()); }

void CorvaneManager::OnEnable()
{
    // The component can be enabled again; a second run would build and start another set of
    // services.
    if (!m_initialised)
        Initialise();
}

void CorvaneManager::Initialise()
{
    // Registered before the services are built and started, so they can already find the manager
    // through CoreObjectManager.
    CoreObjectManager::SetServiceManager(this);
    CoreObjectManager::SetServerConnection(this);
    WWWDownloader* downloader = gameObject().GetComponent<WWWDownloader>();
    if (downloader == nullptr) {
        downloader = &gameObject().AddComponent<WWWDownloader>();
        downloader->SetAllowedHosts(ConnectionConfig::ConfiguredHosts());
    }
    // Kept for OnDestroy, which must name the registered downloader without looking the component
    // up again.
    m_downloader = downloader;
    CoreObjectManager::SetDownloader(downloader);
    if (m_connectionConfig)
        CreateTransport();

    const std::shared_ptr<ServiceVersionConfig> list = m_servicesUsed ? m_servicesUsed : ServiceVersionConfig::DefaultConfig();
    for (const ServiceVersionConfig::ServiceVersion& entry : list->SelectedServices) {
        // An entry for which the factory returns null is left out of the list, and the rest are
        // still built.
        if (std::shared_ptr<OnlineService> service = ServiceFactory::Instance().ConstructService(entry)) {
            // The downloader is handed over here, before Start is called on the service.
            if (auto remoteConfig = std::dynamic_pointer_cast<RemoteConfigService>(service))
                remoteConfig->SetDownloader(downloader);
            m_services.push_back(std::move(service));
        }
    }

    if (!m_upgradeHandler) {
        auto& handler = gameObject().AddComponent<AppIntegration::ForceUpgradeHandler>();
        handler.SetTitle(std::string(c_builtInUpgradeText));
        handler.SetBody(std::string(c_builtInUpgradeText));
        handler.SetButton(std::string(c_builtInUpgradeText));
        const std::shared_ptr<Core::CorvaneConfig> settings = Core::CorvaneConfig::Configured();
        handler.SetURL(settings ? settings->MakerWebSiteURL() : std::string());
        m_upgradeHandler = Engine::Handle<AppIntegration::ForceUpgradeHandler>(&handler);
    }
    // Captures the handle by value, so a later change of m_upgradeHandler does not reach this
    // handler. Once the component is gone, Get returns null and the error passes without a call.
    m_upgradeErrorHandler = HandleRequestError([handler = m_upgradeHandler](Request& request) {
        if (AppIntegration::ForceUpgradeHandler* alive = handler.Get())
            alive->HandleUpgradeError(request);
    });
    AddErrorHandler(Error::OldAppVersion, m_upgradeErrorHandler);

    // Set before the event, so listeners see IsInitialised as true. At that point the services are
    // built but not yet started by this method.
    m_initialised = true;
    Initialised.Raise(*this);

    // A service's Start may add services; those start in AddService.
    const std::vector<std::shared_ptr<OnlineService>> built = m_services;
    // Walks the copy because AddService appends to m_services, which could invalidate the
    // iterators of a loop over it and would start the added service a second time.
    for (const std::shared_ptr<OnlineService>& service : built)
        service->Start(this, this);

    Core::Links::RegisterSupportInfoProvider(MakeSupportProvider(GetService<UserService>()));
}

void CorvaneManager::OnDestroy()
{
    // The casts choose the overload: `this` converts to both interfaces, so a plain call would be
    // ambiguous.
    CoreObjectManager::Release(static_cast<const IRequestManager*>(this));
    CoreObjectManager::Release(static_cast<const IOnlineServiceManager*>(this));
    // Compared, never read: the downloader may already be gone.
    CoreObjectManager::Release(m_downloader);
    m_retiredTransports.clear();
    m_requestManager.reset();
}

void CorvaneManager::AddService(std::shared_ptr<OnlineService> service)
{
    if (!service)
        return;
    // Read before the append, which would make the list non-empty in every case.
    const bool startNow = !m_services.empty();
    m_services.push_back(service);
    if (startNow)
        service->Start(this, this);
}

// Builds a transport from m_connectionConfig, which must already be set. The hasher and web client
// are chosen here, so SetControlBytes and SetWebClient take effect with the next transport, not
// the current one.
void CorvaneManager::CreateTransport()
{
    if (m_requestManager) {
        m_requestManager->CancelAll("The connection settings changed");
        // Retired and not deleted, because this call may come from a completion inside the old
        // transport's own sweep. Update clears the list before the next sweep begins.
        m_retiredTransports.push_back(std::move(m_requestManager));
    }
    Engine::Net::WebClient& client = m_webClient != nullptr ? *m_webClient : Engine::Net::WebClient::Instance();
    m_requestManager = std::make_unique<WWWRequestManager>(m_connectionConfig, GetHasher(), this, client);
    // The log level needs no line here, since Update copies it before each sweep.
    m_requestManager->SetRequestTimeout(m_requestTimeout);
    // Passes on a header set earlier, whether before the first transport existed or on the one
    // just replaced.
    if (!m_languageAcceptHeader.empty())
        m_requestManager->SetLanguageAcceptHeader(m_languageAcceptHeader);
}

RequestHasher CorvaneManager::GetHasher() const
{
    static const std::vector<std::uint8_t> c_noSecret;
    const std::vector<std::uint8_t>& secret = m_connectionConfig ? m_connectionConfig->AppSecretBytes.Bytes : c_noSecret;
    // A mask given through SetControlBytes takes precedence over the configured one.
    return RequestHasher(secret, m_controlBytes ? *m_controlBytes : ControlBytes());
}

std::string CorvaneManager::GetServerURL() const
{
    // The transport keeps a session address after readiness is lost, until Handshake puts the
    // bootstrap address back.
    if (m_requestManager)
        return m_requestManager->ServerURL();
    return m_connectionConfig ? m_connectionConfig->ServerURL : std::string();
}

void CorvaneManager::Connect()
{
    std::shared_ptr<ConnectionConfig> settings = m_connectionConfig;
    if (!settings)
        settings = Core::ConfigManager::Instance()->GetConfig<ConnectionConfig>();
    Connect(std::move(settings));
}

void CorvaneManager::Connect(std::shared_ptr<ConnectionConfig> settings)
{
    if (!settings) {
        Core::Logging::Log::Error(LogID::CORVANE(), "Attempting to connect with ConnectionConfig of null");
        return;
    }
    Core::Logging::Log::Info(LogID::CORVANE(), "Connecting with ConnectionConfig:{0}", settings->Name);
    if (m_isReady)
        return;
    // An explicit Connect also turns automatic attempts on, so Update retries if this handshake
    // fails.
    m_connectAutomatically = true;
    // Compares pointers, not contents: an equal copy still gets a new transport, while the same
    // object keeps the present one and only sends another handshake.
    if (settings != m_connectionConfig || !m_requestManager) {
        m_connectionConfig = std::move(settings);
        CreateTransport();
    }
    Handshake();
}

void CorvaneManager::Handshake()
{
    // Lets one handshake run at a time; a call made while one is in flight is dropped.
    if (m_isReady || (m_handshakeRequest && !m_handshakeRequest->IsComplete()) || !m_requestManager)
        return;
    // Every handshake asks the bootstrap address, never a session address named before.
    m_requestManager->SetServerURL(m_connectionConfig->ServerURL);
    m_handshakeRequest = std::make_shared<Request>("/handshake", [this](Request& request) { OnHandshakeCompleted(request); });
    m_handshakeRequest->SetRequiresSession(false);
    m_handshakeRequest->SetRetryTimer(-1.0f);
    // The local copy keeps the request alive should it complete inside SendRequest, because
    // OnHandshakeCompleted empties the member.
    const std::shared_ptr<Request> handshake = m_handshakeRequest;
    // Sent on the transport directly, as the manager's own SendRequest turns requests away until
    // the handshake has succeeded.
    m_requestManager->SendRequest(handshake);
}

bool CorvaneManager::IsAllowedAddress(std::string_view address) const
{
    // A list given through SetAllowedHosts replaces the configured hosts, even when it is empty.
    // The bootstrap host is added in both cases, provided its address parses.
    std::vector<std::string> hosts = m_allowedHosts ? *m_allowedHosts : ConnectionConfig::ConfiguredHosts();
    if (m_connectionConfig) {
        if (const std::optional<ServerAddress::Parts> bootstrap = ServerAddress::Parse(m_connectionConfig->ServerURL))
            hosts.push_back(bootstrap->host);
    }
    return ServerAddress::IsAllowed(address, hosts);
}

void CorvaneManager::OnHandshakeCompleted(Request& request)
{
    // A handshake of a replaced transport, or one superseded, decides nothing.
    if (m_handshakeRequest.get() != &request)
        return;
    // Empties the member, so a new handshake may start from here on, and keeps the request alive
    // while `text` is in use.
    const std::shared_ptr<Request> finished = std::move(m_handshakeRequest);
    const Core::JSONValue* address = request.IsSuccessful() && request.ResponseData()
                                         ? request.ResponseData()->Find("address")
                                         : nullptr;
    const std::string* text = address != nullptr ? address->AsString() : nullptr;
    if (text != nullptr && IsAllowedAddress(*text)) {
        // The address is in use before anyone hears the manager is ready, so requests sent
        // from ReadyStateChanged handlers already go there.
        if (m_requestManager)
            m_requestManager->SetServerURL(*text);
        SetReady(true);
        return;
    }
    if (text != nullptr)
        Core::Logging::Log::Warning(LogID::CORVANE(), "The handshake named an address that is not allowed: {0}", *text);
    // Reached by a failed request, a missing or non-text address and a refused one alike. With the
    // wait of 10, a failure at 100 seconds allows the next automatic attempt once the clock is
    // past 110.
    m_nextReConnectTime = Now() + m_reconnectRetryWait;
}

void CorvaneManager::SetReady(bool ready)
{
    if (m_isReady == ready)
        return;
    // Stored before the event is raised, so a handler that sends a request or reads IsReady sees
    // the new state.
    m_isReady = ready;
    ReadyStateChanged.Raise(*this, ready);
}

void CorvaneManager::ForceDisconnect()
{
    m_networkReachability = Core::NetworkState::Status::Offline;
    m_connectAutomatically = !m_connectAutomatically;
    SetReady(false);
}

Core::NetworkState::Status CorvaneManager::CurrentReachability() const
{
    return m_reachability ? m_reachability() : Core::NetworkState::CurrentState();
}

void CorvaneManager::Update()
{
    // No sweep is running at this point, so the replaced transports can be destroyed.
    m_retiredTransports.clear();
    const Core::NetworkState::Status reachability = CurrentReachability();
    // Acts on the change to Offline only, by comparing with the state stored in the previous
    // frame.
    if (m_networkReachability != Core::NetworkState::Status::Offline && reachability == Core::NetworkState::Status::Offline)
        SetReady(false);
    m_networkReachability = reachability;
    // m_nextReConnectTime starts at the lowest float, so the first frame with a network may
    // connect at once. A success leaves it unchanged, so after a later loss the old time has
    // usually passed already.
    if (m_connectAutomatically && reachability != Core::NetworkState::Status::Offline && !m_isReady &&
        (!m_handshakeRequest || m_handshakeRequest->IsComplete()) && Now() > m_nextReConnectTime)
        Connect();
    if (m_requestManager) {
        m_requestManager->SetLogLevel(m_logLevel);
        m_requestManager->SetRequestTimeout(m_requestTimeout);
        m_requestManager->UpdateRequests();
    }
}

void CorvaneManager::SendRequest(std::shared_ptr<Request> request)
{
    if (!request)
        return;
    // Both are tested because OnDestroy drops the transport without clearing m_isReady.
    if (m_isReady && m_requestManager) {
        m_requestManager->SendRequest(std::move(request));
        return;
    }
    request->Complete(RequestStatus(Error::ServiceUnavailable, std::string(c_notReadyText), -1), std::nullopt);
}

void CorvaneManager::SetLanguageAcceptHeader(std::string_view content)
{
    // Stored even without a transport; CreateTransport applies it later.
    m_languageAcceptHeader = content;
    if (m_requestManager)
        m_requestManager->SetLanguageAcceptHeader(content);
}

void CorvaneManager::SetLanguageAcceptHeaderForSystemLanguage(int systemLanguage)
{
    SetLanguageAcceptHeader(Core::SystemLanguageHeaderMappings::GetHeaderStringFromSystemLanguage(systemLanguage));
}

void CorvaneManager::HandleErrors(Request& request)
{
    if (!request.Status())
        return;
    // Both values are read before any handler runs, so the second lookup does not depend on what
    // the first handlers do to the request. A status of 1150 with HTTP 403 runs the OldAppVersion
    // handlers, then those for 403.
    const Error error = request.Status()->CorvaneError;
    const std::int64_t http = request.Status()->HttpStatusCode;
    RunHandlers(m_corvaneErrorHandlers, error, request);
    RunHandlers(m_httpErrorHandlers, http, request);
}

void CorvaneManager::AddErrorHandler(Error error, HandleRequestError handler)
{
    // Error is a scoped enum, so Error::ServiceUnavailable lands in this map, while the plain
    // number 503 selects the other overload and the HTTP map.
    m_corvaneErrorHandlers[error].push_back(std::move(handler));
}

void CorvaneManager::AddErrorHandler(std::int64_t httpStatusCode, HandleRequestError handler)
{
    m_httpErrorHandlers[httpStatusCode].push_back(std::move(handler));
}

void CorvaneManager::RemoveErrorHandler(Error error, const HandleRequestError& handler)
{
    RemoveFirst(m_corvaneErrorHandlers, error, handler);
}

void CorvaneManager::RemoveErrorHandler(std::int64_t httpStatusCode, const HandleRequestError& handler)
{
    RemoveFirst(m_httpErrorHandlers, httpStatusCode, handler);
}

} // namespace Quendle::Corvane
