#pragma once
// Who the application is and what it runs on, behind static read-only accessors.
//
// The application's names and version come from the ProjectConfig asset, the device's
// answers from the platform reader (read once per run, never refreshed), and the session
// count from the save store under "param:sc": it grows by one at the first use of
// Parameters in each run and by one at every return from the background, so it is 1 after
// the first start of a fresh install.
//
// The game uses only the statics, which reach the one instance made on first use over the
// process's native bridge and never released. Tests make their own instances over a bridge
// of their choosing; each counts a session when made and counts resumes while it lives.
// Main thread only; not copyable.

#include "core/config/ProjectConfig.h"
#include "core/platform/ParametersPlatform.h"
#include "engine/core/Event.h"
#include "engine/platform/NativeBridge.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Quendle::Core {

class Parameters {
public:
    static constexpr std::string_view UnknownParamString = "unknown";
    static constexpr std::int32_t UnknownParamInt = 0;
    static constexpr std::string_view SessionCountKey = "param:sc";

    // The "Parameters" log category, registered at the first use of the class.
    static int ParametersCategory();

    static const std::string& AppName();
    static const std::string& AppShortName();
    static const std::string& AppVersion();
    static const std::string& BundleIdentifier();
    static const std::string& AppVersionCode();
    static const std::string& BuildNumber();
    static const std::string& BuildTime();
    static const std::string& iTunesApplicationId();
    static const std::string& GooglePlayProjectId();
    static const std::string& Carrier();
    static const std::string& DeviceName();
    static const std::string& DeviceShortName();
    static const std::string& DeviceType();
    static const std::string& Language();
    static const std::string& Locale();
    static const std::string& OS();
    static const std::string& OsVersion();
    static const std::string& UDID();
    static const std::string& AdvertisingID();
    static const std::string& AdvertisingIDType();
    static bool IsTablet();
    static bool IsAdvertisingTrackingEnabled();
    static std::int32_t SecurityScore();
    static void SetSecurityScore(std::int32_t score);
    static std::int32_t SessionCount();
    static void SetSessionCount(std::int32_t count);

    // One Info line in the "Parameters" category listing the identity and device answers.
    static void LogAll();

    static Parameters& Instance();

    // Takes ProjectConfig::Instance(), reads the platform through `bridge`, counts a session
    // and starts counting resumes.
    explicit Parameters(std::shared_ptr<Engine::INativeBridge> bridge);
    ~Parameters();
    Parameters(const Parameters&) = delete;
    Parameters& operator=(const Parameters&) = delete;

    const ProjectConfig& Project() const { return *m_projectConfig; }
    const Platform::ParametersPlatform& PlatformAnswers() const { return *m_parameters; }
    // The text LogAll writes for this instance.
    std::string DescribeAll() const;

private:
    static std::int32_t ReadSessionCount();
    static void WriteSessionCount(std::int32_t count);
    static void CountSession();

    std::shared_ptr<ProjectConfig> m_projectConfig;
    std::unique_ptr<Platform::ParametersPlatform> m_parameters;
    Engine::EventToken m_pauseSubscription;

    static Parameters* s_instance;
};

} // namespace Quendle::Core
