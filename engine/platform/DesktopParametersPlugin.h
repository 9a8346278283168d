#pragma once
// The desktop's "com.quendle.Parameters" class: what this machine and build say about
// themselves, through static methods without arguments.
//
//   getBundleVersionInternal → the build number of the running application
//   getCarrier               → "" (a desktop has no mobile carrier)
//   getDevice                → the machine's product name (DMI), or "unknown"
//   getDeviceShort           → the machine's product family (DMI), else its product name
//   IsTablet                 → false
//   getDefaultLanguage       → the system language ("en"), from SystemLocale
//   getLocale                → the system locale ("en_US"), from SystemLocale
//   getSdkVersion            → the kernel release (uname)
//   getAndroidId             → an id for this machine that is specific to this application:
//                              HMAC-SHA256 of the machine id keyed with the bundle
//                              identifier, as 64 lower-case hex digits. The machine id itself
//                              is never handed out. "unknown" without a machine id or
//                              without a bundle identifier.
// Every text is "unknown" when nothing is known (the carrier excepted). The application's
// identity is set once at start-up with SetIdentity (until then the version and the id are
// "unknown"); the machine sources can be replaced for tests. Main thread only.

#include "engine/platform/DesktopNativeBridge.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Engine {

class DesktopParametersPlugin {
public:
    static constexpr const char* c_className = "com.quendle.Parameters";

    struct Identity {
        std::string bundleIdentifier;
        std::string buildNumber;
    };

    struct Sources {
        std::filesystem::path dmiFolder;
        std::filesystem::path machineIdFile;
        // The kernel release; empty when unknown.
        std::function<std::string()> kernelRelease;
    };

    // /sys/class/dmi/id, /etc/machine-id and uname().
    static Sources SystemSources();

    static void SetIdentity(Identity identity);
    static Identity GetIdentity();
    static void Register(DesktopNativeBridge& bridge, Sources sources = SystemSources());

    static std::string DeviceId(std::string_view machineId, std::string_view bundleIdentifier);
};

} // namespace Engine
