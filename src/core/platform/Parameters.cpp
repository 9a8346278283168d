/*
 * Joins the project configuration, the platform answers and a stored session counter behind static
 * accessors. The getters go through Instance(), so whichever runs first pays for the native
 * queries and counts the session; after that a callback on the application's pause event counts
 * each resume. The text getters answer references into the configuration or the platform answers,
 * while the session count lives in the key-value storage and is read afresh on each request.
 */
#include "core/platform/Parameters.h"

#include "core/logging/ConsoleLog.h"
#include "core/logging/Log.h"
#include "core/platform/Application.h"
#include "core/platform/ParametersPlatform_Android.h"
#include "storage/KeyValueStorage.h"

namespace Quendle::Core {

Parameters* Parameters::s_instance = nullptr;

int Parameters::ParametersCategory()
{
    static const int category = Logging::ConsoleLog::CreateCategory("Parameters");
    return category;
}

Parameters& Parameters::Instance()
{
    if (s_instance == nullptr) {
        // The pointer is set only after the constructor returns, so nothing the constructor calls
        // may use an accessor: it would find null and start a second construction.
        // ParametersCategory() does not need the instance, which is why the platform reader can
        // log through it.
        s_instance = new Parameters(Engine::NativeBridge::Current());
    }
    return *s_instance;
}

Parameters::Parameters(std::shared_ptr<Engine::INativeBridge> bridge)
    : m_projectConfig(ProjectConfig::Instance())
{
    ParametersCategory();
    // The build's bundle identifier goes along as the fallback for when the native side cannot
    // name the package.
    m_parameters = std::make_unique<Platform::ParametersPlaform_Android>(std::move(bridge),
                                                                         m_projectConfig->BuildBundleIdentifier());
    CountSession();
    // The callback captures nothing and calls only a static function, so it does not depend on
    // this object. Each instance has its own subscription, though, so two live instances add 2 to
    // the count at every resume.
    m_pauseSubscription = Application::AddApplicationPaused([](bool paused) {
        if (!paused) {
            CountSession();
        }
    });
}

Parameters::~Parameters()
{
    // Once the application object is gone there is no event left to unsubscribe from.
    if (Application::Exists()) {
        Application::RemoveApplicationPaused(m_pauseSubscription);
    }
}

std::int32_t Parameters::ReadSessionCount()
{
    // A missing key reads as 0, so the first count on a fresh install writes 1.
    const Storage::Value stored
        = Storage::KeyValueStorage::GetValue(SessionCountKey, Storage::Value(static_cast<std::int32_t>(0)));
    try {
        return stored.ToInt32(nullptr);
    } catch (const Storage::ValueError& error) {
        // A stored value that is no count (damaged or foreign) starts the count again.
        Logging::Log::Warning(ParametersCategory(),
                              std::string("the stored session count is unreadable (") + error.what()
                                  + "); counting from 0");
        return 0;
    }
}

void Parameters::WriteSessionCount(std::int32_t count)
{
    Storage::KeyValueStorage::SetValue(SessionCountKey, Storage::Value(count));
}

// Reads, adds one and writes back. The addition is unsigned because signed overflow is undefined:
// 2147483647 is followed by -2147483648.
void Parameters::CountSession()
{
    // Wraps as a 32-bit count would rather than overflowing.
    WriteSessionCount(static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadSessionCount()) + 1u));
}

// Reads this instance's own members and not the static accessors, so a separately made instance
// describes the answers of its own bridge. The bundle, store and advertising identifiers, the
// security score and the session count are not part of the text.
std::string Parameters::DescribeAll() const
{
    const ProjectConfig& project = *m_projectConfig;
    const Platform::ParametersPlatform& platform = *m_parameters;
    std::string text = "Paramaters: AppName: " + project.AppName();
    text += ", AppShortName: " + project.AppShortName();
    text += ", AppVersion: " + project.BuildVersion();
    text += ", AppVersionCode: " + platform.AppVersionCode;
    text += ", BuildNumber: " + project.BuildNumber();
    text += ", BuildTime: " + project.BuildTime();
    text += ", Carrier: " + platform.Carrier;
    text += ", DeviceName: " + platform.DeviceName;
    text += ", DeviceShortName: " + platform.DeviceShortName;
    text += ", DeviceType: " + platform.DeviceType;
    text += std::string(", IsTablet: ") + (platform.IsTablet ? "True" : "False");
    text += ", Language: " + platform.Language;
    text += ", Locale: " + platform.Locale;
    text += ", OS: " + platform.OS;
    text += ", OsVersion: " + platform.OsVersion;
    text += ", UDID: " + platform.UDID;
    return text;
}

void Parameters::LogAll()
{
    Logging::Log::Info(ParametersCategory(), Instance().DescribeAll());
}

const std::string& Parameters::AppName() { return Instance().m_projectConfig->AppName(); }
const std::string& Parameters::AppShortName() { return Instance().m_projectConfig->AppShortName(); }
// Comes from the project configuration, unlike AppVersionCode, which the native side answers.
const std::string& Parameters::AppVersion() { return Instance().m_projectConfig->BuildVersion(); }
const std::string& Parameters::BundleIdentifier() { return Instance().m_parameters->BundleIdentifier; }
const std::string& Parameters::AppVersionCode() { return Instance().m_parameters->AppVersionCode; }
const std::string& Parameters::BuildNumber() { return Instance().m_projectConfig->BuildNumber(); }
const std::string& Parameters::BuildTime() { return Instance().m_projectConfig->BuildTime(); }
const std::string& Parameters::iTunesApplicationId() { return Instance().m_projectConfig->iTunesApplicationIdentifier(); }
const std::string& Parameters::GooglePlayProjectId() { return Instance().m_projectConfig->GooglePlayProjectIdentifier(); }
const std::string& Parameters::Carrier() { return Instance().m_parameters->Carrier; }
const std::string& Parameters::DeviceName() { return Instance().m_parameters->DeviceName; }
const std::string& Parameters::DeviceShortName() { return Instance().m_parameters->DeviceShortName; }
const std::string& Parameters::DeviceType() { return Instance().m_parameters->DeviceType; }
const std::string& Parameters::Language() { return Instance().m_parameters->Language; }
const std::string& Parameters::Locale() { return Instance().m_parameters->Locale; }
const std::string& Parameters::OS() { return Instance().m_parameters->OS; }
const std::string& Parameters::OsVersion() { return Instance().m_parameters->OsVersion; }
const std::string& Parameters::UDID() { return Instance().m_parameters->UDID; }
const std::string& Parameters::AdvertisingID() { return Instance().m_parameters->AdvertisingID; }
const std::string& Parameters::AdvertisingIDType() { return Instance().m_parameters->AdvertisingIDType; }
bool Parameters::IsTablet() { return Instance().m_parameters->IsTablet; }
bool Parameters::IsAdvertisingTrackingEnabled() { return Instance().m_parameters->IsAdvertisingTrackingEnabled; }
std::int32_t Parameters::SecurityScore() { return Instance().m_parameters->SecurityScore; }
// Changes the platform answers in memory only; nothing is stored, so the next run starts from the
// reader's 0 again.
void Parameters::SetSecurityScore(std::int32_t score) { Instance().m_parameters->SecurityScore = score; }

std::int32_t Parameters::SessionCount()
{
    // Called for its side effect: making the instance counts this run's session. Without it, a
    // first read on a fresh install would give 0 instead of 1.
    Instance();
    return ReadSessionCount();
}

void Parameters::SetSessionCount(std::int32_t count)
{
    // The instance must exist before the write; made later, it would count its session on top, and
    // a count set to 10 would read back as 11.
    Instance();
    WriteSessionCount(count);
}

} // namespace Quendle::Core
