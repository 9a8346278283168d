/*
 * Shows an update alert when a request reports an upgrade error, and opens the update link when
 * its button is pressed. The alert is created on the first error and reused afterwards, so its
 * button handler is attached only once.
 */
#include "backend/services/ForceUpgradeHandler.h"

#include "backend/transport/LogID.h"
#include "core/logging/Log.h"
#include "core/platform/AlertView.h"
#include "engine/core/GameObject.h"
#include "engine/platform/UrlOpener.h"

namespace Quendle::Corvane::AppIntegration {

ForceUpgradeHandler::ForceUpgradeHandler() = default;

ForceUpgradeHandler::~ForceUpgradeHandler() = default;

void ForceUpgradeHandler::BindMembers(Engine::TypeBinder<ForceUpgradeHandler>& binder)
{
    binder.Field("m_title", &ForceUpgradeHandler::m_title);
    binder.Field("m_body", &ForceUpgradeHandler::m_body);
    binder.Field("m_button", &ForceUpgradeHandler::m_button);
    binder.Field("m_url", &ForceUpgradeHandler::m_url);
}

void ForceUpgradeHandler::HandleUpgradeError(Request&)
{
    if (!m_alertView) {
        m_alertView = std::make_unique<Core::AlertView>(gameObject());
        // The callback holds a handle instead of this, so a press that arrives after the handler
        // is gone finds null and does nothing.
        Engine::Handle<ForceUpgradeHandler> self(this);
        m_alertView->ButtonPressed.Add([self](std::int32_t index) {
            if (ForceUpgradeHandler* handler = self.Get())
                handler->OnButtonPressed(index);
        });
    }
    // Several requests can fail in a row; errors arriving while the alert is up are ignored.
    if (m_alertView->IsVisible())
        return;
    m_alertView->ShowAlways(Title(), Body(), Button());
}

void ForceUpgradeHandler::OnButtonPressed(std::int32_t)
{
    const std::string url = URL();
    if (Engine::UrlOpener::Open(url) == Engine::UrlOpenResult::Refused)
        Core::Logging::Log::Warning(LogID::CORVANE(), "The update link was refused: {0}", url);
}

} // namespace Quendle::Corvane::AppIntegration
