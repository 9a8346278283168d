#pragma once
// The platform reader of the phone build, talking to the native side over the engine's
// bridge: the advertising id (only when the play services exist), the package name
// through the current activity, then the device and build answers of
// "com.quendle.Parameters", in that order. Every native handle is released as soon as its
// use ends.
//
// A failing play-services test counts as "no play services". Any other native failure
// is logged and leaves "unknown" in the properties it would have filled (the advertising
// id stays empty and tracking off); the package name then falls back to the bundle
// identifier the build was made for, when it has one. Reads everything in the
// constructor; main thread only.

#include "core/platform/ParametersPlatform.h"
#include "engine/platform/NativeBridge.h"

#include <memory>
#include <string_view>

namespace Quendle::Core::Platform {

class ParametersPlaform_Android final : public ParametersPlatform {
public:
    static constexpr std::string_view c_utilitiesClass = "com.quendle.Utilities";
    static constexpr std::string_view c_parametersClass = "com.quendle.Parameters";
    static constexpr std::string_view c_playerClass = "com.quendle.engine.Player";
    static constexpr std::string_view c_advertisingIdClientClass = "com.google.android.gms.ads.identifier.AdvertisingIdClient";

    explicit ParametersPlaform_Android(std::shared_ptr<Engine::INativeBridge> bridge,
                                       std::string_view buildBundleIdentifier = {});
};

} // namespace Quendle::Core::Platform
