#pragma once
// The platform's answers about the device and the installed application, filled once by a
// platform reader (ParametersPlaform_Android or ParametersPlatform_Stub) when it is made
// and never refreshed. A plain property bag: every text is set ("unknown" where the
// platform has no answer; AdvertisingID is empty when there is no advertising id). Main
// thread only.

#include <cstdint>
#include <string>

namespace Quendle::Core::Platform {

class ParametersPlatform {
public:
    virtual ~ParametersPlatform() = default;

    std::string AppVersionCode = "unknown";
    std::string BundleIdentifier = "unknown";
    std::string Carrier = "unknown";
    std::string DeviceName = "unknown";
    std::string DeviceShortName = "unknown";
    std::string DeviceType = "unknown";
    bool IsTablet = false;
    std::string Language = "unknown";
    std::string Locale = "unknown";
    std::string OS = "unknown";
    std::string OsVersion = "unknown";
    std::string UDID = "unknown";
    std::int32_t SecurityScore = 0;
    std::string AdvertisingID = "unknown";
    bool IsAdvertisingTrackingEnabled = false;
    std::string AdvertisingIDType = "unknown";

protected:
    ParametersPlatform() = default;
};

} // namespace Quendle::Core::Platform
