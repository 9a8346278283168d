/*
 * Registers one native class with a single static method, which answers false when called without
 * arguments and reports bad arguments otherwise, keeping no state between calls.
 */
#include "engine/platform/DesktopUtilitiesPlugin.h"

namespace Engine {

void DesktopUtilitiesPlugin::Register(DesktopNativeBridge& bridge)
{
    NativeClassDefinition definition;
    definition.staticMethods.emplace("DoesGooglePlayServicesExist", [](std::span<const NativeValue> arguments) -> NativeResult {
        if (!arguments.empty()) {
            return BadNativeArguments(c_className, "DoesGooglePlayServicesExist");
        }
        return NativeValue(false);
    });
    bridge.RegisterClass(c_className, std::move(definition));
}

} // namespace Engine
