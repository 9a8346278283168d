/*
 * Fans events, user ids and session changes out from the single hub to its providers. The static
 * calls fetch the hub through Instance and do nothing when there is none. Awake wires storage to
 * the session tracker and the tracker to the segmentation list; OnDestroy undoes the link before
 * shutting the providers down. Loops over providers work on copies, since a provider may call back
 * into the hub and change the lists.
 */
#include "services/analytics/Analytics.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "services/analytics/AAnalyticsStorage.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <span>

namespace Quendle::Analytics {

namespace {

// Rethrowing is the way to get at the type behind an exception_ptr. The pointer must not be null,
// which holds in Send because it is taken inside a catch block.
std::string FailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "(a failure without text)";
    }
}

} // namespace

Engine::Event<AnalyticsSession::State>& Analytics::SessionStateChanged()
{
    // The event is static and not a member, so subscribers can attach before a hub exists and stay
    // attached when it is destroyed.
    static Engine::Event<AnalyticsSession::State> event;
    return event;
}

void Analytics::Awake()
{
    Singleton<Analytics>::Awake();
    // The storage must be found before the session is built, as the session receives it in its
    // constructor. Without such a component it receives null.
    m_storage = gameObject().GetComponent<AAnalyticsStorage>();
    m_session = std::make_unique<AnalyticsSession>(m_storage);
    // The list holds plain pointers: the first two point at members of the hub, and registered
    // ones remain owned by their registrants.
    m_commonSegmentationProviders = {m_session.get(), &m_systemSegmentation};
    m_session->OnSessionStateChange = [](AnalyticsSession::State state) {
        if (SessionStateChanged().Count() > 0)
            SessionStateChanged().Raise(state);
    };
}

void Analytics::OnDestroy()
{
    // Unhooking first means that a state change during teardown no longer reaches the subscribers.
    if (m_session)
        m_session->OnSessionStateChange = nullptr;
    // Release first, so a provider that fails to shut down still leaves no dangling hub.
    Singleton<Analytics>::OnDestroy();
    const std::vector<std::shared_ptr<AnalyticsProvider>> providers = m_providers;
    for (const auto& provider : providers) {
        if (provider)
            provider->Shutdown();
    }
}

void Analytics::OnApplicationFocus(bool focused)
{
    if (focused)
        ResumeSession();
    else
        PauseSession();
}

void Analytics::BootFlowComplete(std::optional<AnalyticsSession::DateTime> cohortDate)
{
    // The session exists only from Awake on; an earlier call has no effect.
    if (m_session)
        m_session->Boot(cohortDate);
}

void Analytics::Send(const AnalyticEvent& analyticEvent)
{
    Analytics* hub = Instance();
    if (hub == nullptr)
        return;
    // The caller's event is copied only when segmentation adds to it.
    std::optional<AnalyticEvent> segmented;
    if (analyticEvent.IncludeCommonSegmentation) {
        segmented.emplace(analyticEvent);
        const std::vector<ICommonSegmentationProvider*> segmentation = hub->m_commonSegmentationProviders;
        for (ICommonSegmentationProvider* provider : segmentation) {
            if (provider == nullptr)
                continue;
            try {
                // Attributes are added straight to the copy, so those set before a provider throws
                // stay in the event, and a later provider can replace a value set by an earlier
                // one.
                provider->AttachCommonSegmentationParams(*segmented);
            } catch (...) {
                Core::Logging::Log::Error(Core::LogID::ANALYTICS(),
                                          "[Analytics] Could not attach segmentation provider parameters to AnalyticEvent {0}",
                                          FailureText(std::current_exception()));
            }
        }
    }
    const AnalyticEvent& event = segmented ? *segmented : analyticEvent;
    // A snapshot, so a provider that changes the list does not change this send (held on
    // the stack for the usual few providers).
    constexpr std::size_t c_heldOnStack = 8;
    std::array<std::shared_ptr<AnalyticsProvider>, c_heldOnStack> held;
    std::vector<std::shared_ptr<AnalyticsProvider>> many;
    const std::size_t count = hub->m_providers.size();
    // Three providers are copied into the array without a heap allocation; nine go into the
    // vector. Either way the copied shared pointers keep each provider alive until the send is
    // over.
    if (count <= c_heldOnStack)
        std::copy(hub->m_providers.begin(), hub->m_providers.end(), held.begin());
    else
        many = hub->m_providers;
    // The span covers only the first count slots, as the rest of the array is empty.
    const std::span<const std::shared_ptr<AnalyticsProvider>> providers =
        count <= c_heldOnStack ? std::span<const std::shared_ptr<AnalyticsProvider>>(held.data(), count)
                               : std::span<const std::shared_ptr<AnalyticsProvider>>(many);
    for (const auto& provider : providers) {
        if (!provider)
            continue;
        try {
            provider->Send(event);
        } catch (...) {
            Core::Logging::Log::Error(Core::LogID::ANALYTICS(), "[Analytics] Could not send AnalyticEvent with provider {0}",
                                      FailureText(std::current_exception()));
        }
    }
}

void Analytics::SetUserID(const std::string& id)
{
    Analytics* hub = Instance();
    if (hub == nullptr)
        return;
    const std::vector<std::shared_ptr<AnalyticsProvider>> providers = hub->m_providers;
    for (const auto& provider : providers) {
        // There is no catch here, unlike in Send: an exception reaches the caller and the
        // providers after it are not visited.
        if (provider)
            provider->SetUserID(id);
    }
}

void Analytics::ResumeSession()
{
    Analytics* hub = Instance();
    if (hub == nullptr)
        return;
    // The tracker goes first, so its state has been updated by the time the providers are told.
    // PauseSession keeps the same order.
    if (hub->m_session)
        hub->m_session->Resume();
    const std::vector<std::shared_ptr<AnalyticsProvider>> providers = hub->m_providers;
    for (const auto& provider : providers) {
        if (provider)
            provider->ResumeSession();
    }
}

void Analytics::PauseSession()
{
    Analytics* hub = Instance();
    if (hub == nullptr)
        return;
    if (hub->m_session)
        hub->m_session->Pause();
    const std::vector<std::shared_ptr<AnalyticsProvider>> providers = hub->m_providers;
    for (const auto& provider : providers) {
        if (provider)
            provider->PauseSession();
    }
}

void Analytics::RegisterSegmentationProvider(ICommonSegmentationProvider* provider)
{
    // Duplicates are not filtered: a provider registered twice attaches its parameters twice and
    // needs two removals, as each removal erases one entry.
    if (Analytics* hub = Instance())
        hub->m_commonSegmentationProviders.push_back(provider);
}

void Analytics::RemoveSegmentationProvider(ICommonSegmentationProvider* provider)
{
    // Exists is asked before Instance because Instance may create a hub, which a removal must not
    // cause.
    if (provider == nullptr || !Exists())
        return;
    auto& list = Instance()->m_commonSegmentationProviders;
    const auto found = std::find(list.begin(), list.end(), provider);
    if (found != list.end())
        list.erase(found);
}

} // namespace Quendle::Analytics
