#pragma once
// Asks the player to update when the backend answers any request with OldAppVersion: one
// native alert (title, text, one button, always displayed) whose button opens URL.
//
// HandleUpgradeError is registered with the connection manager for OldAppVersion; it makes
// the alert on first use (a child listener of this component's object) and shows it unless
// it is already visible, so repeated answers never stack alerts. The texts and the link are
// read through the virtual readers at each showing. The handler never hides the alert; a
// later OldAppVersion, with the alert gone, shows it again. Main thread only; a scene
// component.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Quendle::Core {
class AlertView;
}

namespace Quendle::Corvane {
class Request;
}

namespace Quendle::Corvane::AppIntegration {

class ForceUpgradeHandler : public Engine::Component {
    ENGINE_COMPONENT(ForceUpgradeHandler, "Quendle.Corvane.AppIntegration.ForceUpgradeHandler")

public:
    ForceUpgradeHandler();
    ~ForceUpgradeHandler() override;

    static void BindMembers(Engine::TypeBinder<ForceUpgradeHandler>& binder);

    virtual std::string Title() const { return m_title; }
    virtual void SetTitle(std::string title) { m_title = std::move(title); }
    virtual std::string Body() const { return m_body; }
    virtual void SetBody(std::string body) { m_body = std::move(body); }
    virtual std::string Button() const { return m_button; }
    virtual void SetButton(std::string button) { m_button = std::move(button); }
    virtual std::string URL() const { return m_url; }
    virtual void SetURL(std::string url) { m_url = std::move(url); }

    virtual void HandleUpgradeError(Request& request);
    void OnButtonPressed(std::int32_t index);

    // The alert, once made (tests).
    Core::AlertView* Alert() const { return m_alertView.get(); }

protected:
    std::string m_title;
    std::string m_body;
    std::string m_button;
    std::string m_url;

private:
    std::unique_ptr<Core::AlertView> m_alertView;
};

} // namespace Quendle::Corvane::AppIntegration
