#pragma once
// The desktop's "com.quendle.Utilities" class. Static method "DoesGooglePlayServicesExist"()
// answers false: this machine has no phone store services, so there is no advertising id.
// Main thread only, like the bridge.

#include "engine/platform/DesktopNativeBridge.h"

namespace Engine {

class DesktopUtilitiesPlugin {
public:
    static constexpr const char* c_className = "com.quendle.Utilities";

    static void Register(DesktopNativeBridge& bridge);
};

} // namespace Engine
