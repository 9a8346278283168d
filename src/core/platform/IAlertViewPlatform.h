#pragma once
// The native side of an alert dialog: told once which scene object hears the presses,
// then shown, asked and hidden. Texts that are none are absent (a missing button).
// Main thread only.

#include <optional>
#include <string>

namespace Quendle::Core::Platform {

class IAlertViewPlatform {
public:
    virtual ~IAlertViewPlatform() = default;

    virtual void Initialise(const std::string& messageReceiver) = 0;
    virtual void Show(const std::optional<std::string>& title, const std::optional<std::string>& message,
                      const std::optional<std::string>& button0, const std::optional<std::string>& button1,
                      const std::optional<std::string>& button2, bool displayAlways) = 0;
    virtual bool IsVisible() = 0;
    virtual void Hide() = 0;
};

} // namespace Quendle::Core::Platform
