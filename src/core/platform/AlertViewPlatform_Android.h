#pragma once
// The alert dialog through the native class "com.quendle.AlertView".
//
// Initialise makes the native object (no arguments) and calls its "Initialise" with the
// receiver's name and "OnAlertResponse"; Show, IsVisible and Hide call the methods of the
// same names (absent texts as null strings). Before Initialise, or when the native object
// could not be made, the calls do nothing and IsVisible is false. Native errors are logged
// on the AlertView category. Dispose releases the native object. Main thread only.

#include "core/platform/IAlertViewPlatform.h"
#include "engine/platform/NativeObject.h"

namespace Quendle::Core::Platform {

class AlertViewPlatform_Android final : public IAlertViewPlatform {
public:
    static constexpr const char* c_className = "com.quendle.AlertView";

    AlertViewPlatform_Android() = default;

    void Initialise(const std::string& messageReceiver) override;
    void Show(const std::optional<std::string>& title, const std::optional<std::string>& message,
              const std::optional<std::string>& button0, const std::optional<std::string>& button1,
              const std::optional<std::string>& button2, bool displayAlways) override;
    bool IsVisible() override;
    void Hide() override;
    void Dispose();

private:
    Engine::NativeObject m_javaObject;
};

} // namespace Quendle::Core::Platform
