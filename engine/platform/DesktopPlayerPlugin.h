#pragma once
// The desktop's stand-in for the engine's player class, "com.quendle.engine.Player".
//
// Its static field "currentActivity" answers an activity object; the activity answers
// "getApplicationContext" with a context object, and the context answers "getPackageName"
// with the application's bundle identifier (DesktopParametersPlugin's identity, set at
// start-up; "unknown" before). Every object answered belongs to the caller, who releases
// it. Main thread only.

#include "engine/platform/DesktopNativeBridge.h"

namespace Engine {

class DesktopPlayerPlugin {
public:
    static constexpr const char* c_className = "com.quendle.engine.Player";

    static void Register(DesktopNativeBridge& bridge);
};

} // namespace Engine
