#pragma once
// The listener of an alert view: the component on its hidden listener object that the
// native dialog's answers reach by name.
//
// OnAlertResponse(response) logs "OnAlertResponse" on the AlertView category, reads the
// answer as a decimal integer and hands it to its alert view. A text that is not a decimal
// integer throws std::invalid_argument (the message delivery catches and logs it) and
// changes nothing. OnWebViewLoaded answers a message of that name by doing nothing. The
// alert view is not owned; it clears itself from here when it goes. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

#include <string>
#include <string_view>

namespace Quendle::Core {

class AlertView;

namespace Component {

class AlertViewEventsComponent final : public Engine::Component {
    ENGINE_COMPONENT(AlertViewEventsComponent, "Quendle.Core.Component.AlertViewEventsComponent")

public:
    static constexpr std::string_view AlertResponseMessage = "OnAlertResponse";

    static void BindMembers(Engine::TypeBinder<AlertViewEventsComponent>& binder);

    AlertView* GetAlertView() const { return m_alertView; }
    void SetAlertView(AlertView* alertView) { m_alertView = alertView; }

    void OnAlertResponse(const std::string& response);
    void OnWebViewLoaded() {}

private:
    AlertView* m_alertView = nullptr;
};

} // namespace Component
} // namespace Quendle::Core
