/*
 * Checks how device and app parameters are gathered, first by the Android reader against a
 * scripted bridge, then by the stub, the desktop plugins and the session-counting Parameters
 * object. The platform readers do their asking while they are constructed, so a test prepares
 * every answer first, builds the reader, and then compares its fields and the bridge's call log.
 * Storage, data folder, project config, locale override and plugin identity are shared by the
 * whole process, so the fixtures set them before a test and put them back after it.
 */
#include "core/config/ProjectConfig.h"
#include "core/platform/Parameters.h"
#include "core/platform/ParametersPlatform_Android.h"
#include "core/platform/ParametersPlatform_Stub.h"
#include "engine/core/Console.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/DesktopNativeBridge.h"
#include "engine/platform/DesktopParametersPlugin.h"
#include "engine/platform/DesktopUtilitiesPlugin.h"
#include "engine/platform/NativeClass.h"
#include "engine/platform/RecordingNativeBridge.h"
#include "engine/platform/SystemLocale.h"
#include "storage/KeyValueStorage.h"
#include "tests/engine/assets/AssetTestFiles.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Core {
namespace {

using Platform::ParametersPlaform_Android;

constexpr const char* c_activityClass = "android.app.Activity";
constexpr const char* c_contextClass = "android.content.Context";
constexpr const char* c_infoClass = "com.google.android.gms.ads.identifier.AdvertisingIdClient$Info";

// A phone as the recording bridge plays it: an activity with a package name, and every
// "com.quendle.Parameters" answer scripted. Tests change answers before Script().
struct Phone {
    // Fills in a complete, healthy tablet, so a test overrides just the answers it is about. Play
    // services are a parameter because they decide whether the advertising client is asked at all.
    explicit Phone(bool playServices)
    {
        // The reference is kept as a member because its id appears in the expected call log, as
        // the "(#id)" argument of getAdvertisingIdInfo.
        activity = bridge->MakeObject(c_activityClass);
        Set(ParametersPlaform_Android::c_utilitiesClass, "DoesGooglePlayServicesExist", Engine::NativeValue(playServices));
        Set(ParametersPlaform_Android::c_playerClass, "currentActivity", Engine::NativeValue(activity));
        Set(c_activityClass, "getApplicationContext", Engine::NativeValue(bridge->MakeObject(c_contextClass)));
        Set(c_contextClass, "getPackageName", Engine::NativeValue(std::string("com.example.game")));
        // The chain must stay linked: the activity yields the context, the context the package
        // name, and the advertising client yields the info object whose two members are scripted
        // next.
        Set(ParametersPlaform_Android::c_advertisingIdClientClass, "getAdvertisingIdInfo",
            Engine::NativeValue(bridge->MakeObject(c_infoClass)));
        Set(c_infoClass, "getId", Engine::NativeValue(std::string("ad-123")));
        Set(c_infoClass, "isLimitAdTrackingEnabled", Engine::NativeValue(false));
        Say("getBundleVersionInternal", std::string("41"));
        Say("getCarrier", std::string("Carrier Co"));
        Say("getDevice", std::string("Maker Model X"));
        Say("getDeviceShort", std::string("ModelX"));
        Say("IsTablet", true);
        Say("getDefaultLanguage", std::string("es"));
        Say("getLocale", std::string("es_ES"));
        Say("getSdkVersion", std::string("33"));
        Say("getAndroidId", std::string("f00d"));
    }

    // Assigning through the map means a later Set for the same class and member replaces the
    // default set by the constructor. The views are copied into owned strings, so callers may pass
    // temporaries.
    void Set(std::string_view className, std::string_view member, Engine::NativeResult result)
    {
        answers[{std::string(className), std::string(member)}] = std::move(result);
    }
    void Say(std::string_view method, Engine::NativeValue value)
    {
        Set(ParametersPlaform_Android::c_parametersClass, method, Engine::NativeResult(std::move(value)));
    }
    // Replaces whatever answer the member had with an exception result, so one call fails while
    // the rest of the phone keeps working.
    void Fail(std::string_view className, std::string_view method)
    {
        Set(className, method, Engine::NativeResult::Failure("NativeException", "boom"));
    }
    // Hands the collected answers to the bridge and returns that same bridge, not a copy, so the
    // test can still inspect its calls and held references through the phone after the reader is
    // built. The map is sorted by class and member, so the scripting order has no bearing on the
    // order in which the reader asks.
    std::shared_ptr<Engine::RecordingNativeBridge> Script()
    {
        for (const auto& [member, result] : answers) {
            bridge->Answer(member.first, member.second, result);
        }
        return bridge;
    }

    std::shared_ptr<Engine::RecordingNativeBridge> bridge = std::make_shared<Engine::RecordingNativeBridge>();
    std::map<std::pair<std::string, std::string>, Engine::NativeResult> answers;
    Engine::NativeRef activity;
};

// Compares the complete log, so an added, dropped or reordered native call fails the test even
// when every field still comes out right.
TEST(ParametersPlatformTest, AndroidReaderAsksInTheFixedOrderAndReleasesEveryHandle)
{
    Phone phone(true);
    ParametersPlaform_Android reader(phone.Script());

    const std::string p = "com.quendle.Parameters.";
    // The order carries lifetimes. The activity is released only after getAdvertisingIdInfo has
    // taken it as an argument, while the context can go as soon as the package name is read.
    // IsTablet() is expected twice in a row, so a reader that reused the first answer would not
    // match.
    const std::vector<std::string> expected = {
        "FindClass com.quendle.Utilities",
        "CallStatic com.quendle.Utilities.DoesGooglePlayServicesExist()",
        "Release com.quendle.Utilities",
        "FindClass com.quendle.engine.Player",
        "GetStatic com.quendle.engine.Player.currentActivity",
        "Release com.quendle.engine.Player",
        "Call android.app.Activity.getApplicationContext()",
        "Call android.content.Context.getPackageName()",
        "Release android.content.Context",
        "FindClass com.google.android.gms.ads.identifier.AdvertisingIdClient",
        "CallStatic com.google.android.gms.ads.identifier.AdvertisingIdClient.getAdvertisingIdInfo(#"
            + std::to_string(phone.activity.id) + ")",
        std::string("Call ") + c_infoClass + ".getId()",
        std::string("Call ") + c_infoClass + ".isLimitAdTrackingEnabled()",
        std::string("Release ") + c_infoClass,
        "Release com.google.android.gms.ads.identifier.AdvertisingIdClient",
        "Release android.app.Activity",
        "FindClass com.quendle.Parameters",
        "CallStatic " + p + "getBundleVersionInternal()",
        "CallStatic " + p + "getCarrier()",
        "CallStatic " + p + "getDevice()",
        "CallStatic " + p + "getDeviceShort()",
        "CallStatic " + p + "IsTablet()",
        "CallStatic " + p + "IsTablet()",
        "CallStatic " + p + "getDefaultLanguage()",
        "CallStatic " + p + "getLocale()",
        "CallStatic " + p + "getSdkVersion()",
        "CallStatic " + p + "getAndroidId()",
        "Release com.quendle.Parameters",
    };
    EXPECT_EQ(phone.bridge->Calls(), expected);
    // The activity, context and info objects made by the phone count as held too, so zero means
    // the reader took over and released those as well as its class handles.
    EXPECT_EQ(phone.bridge->HeldReferences(), 0u);

    EXPECT_EQ(reader.AdvertisingIDType, "AAID");
    EXPECT_EQ(reader.AdvertisingID, "ad-123");
    // The native answer is inverted: isLimitAdTrackingEnabled was scripted as false, so tracking
    // is enabled.
    EXPECT_TRUE(reader.IsAdvertisingTrackingEnabled);
    EXPECT_EQ(reader.BundleIdentifier, "com.example.game");
    EXPECT_EQ(reader.AppVersionCode, "41");
    EXPECT_EQ(reader.Carrier, "Carrier Co");
    EXPECT_EQ(reader.DeviceName, "Maker Model X");
    EXPECT_EQ(reader.DeviceShortName, "ModelX");
    // There is no native call for the device type in the log above; it follows from the IsTablet
    // answer, "tablet" for true and "phone" for false.
    EXPECT_EQ(reader.DeviceType, "tablet");
    EXPECT_TRUE(reader.IsTablet);
    EXPECT_EQ(reader.Language, "es");
    EXPECT_EQ(reader.Locale, "es_ES");
    EXPECT_EQ(reader.OS, "android");
    EXPECT_EQ(reader.OsVersion, "33");
    EXPECT_EQ(reader.UDID, "f00d");
    // No call in the expected log asks for a score, so the field is simply 0.
    EXPECT_EQ(reader.SecurityScore, 0);
}

// Runs once with the utilities class answering false and once with that call failing, because a
// failed question must count as no Play services.
TEST(ParametersPlatformTest, WithoutPlayServicesTheAdvertisingClientIsNotAsked)
{
    for (bool failing : {false, true}) {
        Phone phone(false);
        if (failing) {
            phone.Fail(ParametersPlaform_Android::c_utilitiesClass, "DoesGooglePlayServicesExist");
        }
        phone.Say("IsTablet", false);
        ParametersPlaform_Android reader(phone.Script());
        EXPECT_EQ(reader.AdvertisingID, "") << failing;
        // The phone still scripts isLimitAdTrackingEnabled as false, which would turn tracking on
        // if it were read, so false here shows that the answer was never fetched.
        EXPECT_FALSE(reader.IsAdvertisingTrackingEnabled) << failing;
        EXPECT_EQ(reader.DeviceType, "phone") << failing;
        // Searching for the bare class name also catches the info class, whose name contains it.
        for (const std::string& call : phone.bridge->Calls()) {
            EXPECT_EQ(call.find("AdvertisingIdClient"), std::string::npos) << call;
        }
    }
}

// Shows that the two texts follow different rules. An empty carrier becomes "unknown", whereas an
// empty device name is kept as it is. A null or a failure gives "unknown" for both, and the spaces
// in "  Pad " are not trimmed.
TEST(ParametersPlatformTest, CarrierAndDeviceTextsFromThePlatform)
{
    struct Case {
        Engine::NativeResult carrier;
        Engine::NativeResult device;
        const char* carrierText;
        const char* deviceText;
    };
    const Case cases[] = {
        {Engine::NativeValue(std::string()), Engine::NativeValue(std::string()), "unknown", ""},
        {Engine::NativeValue(nullptr), Engine::NativeValue(nullptr), "unknown", "unknown"},
        {Engine::NativeResult(), Engine::NativeValue(std::string("  Pad ")), "unknown", "  Pad "},
        {Engine::NativeResult::Failure("NativeException", "x"), Engine::NativeResult::Failure("NativeException", "x"),
         "unknown", "unknown"},
        {Engine::NativeValue(std::string("Net")), Engine::NativeValue(std::string("Dev")), "Net", "Dev"},
    };
    for (const Case& c : cases) {
        Phone phone(false);
        phone.Set(ParametersPlaform_Android::c_parametersClass, "getCarrier", c.carrier);
        phone.Set(ParametersPlaform_Android::c_parametersClass, "getDevice", c.device);
        // Opened before the reader because the failing rows make it log during construction.
        Engine::ConsoleCapture quiet;
        ParametersPlaform_Android reader(phone.Script());
        EXPECT_EQ(reader.Carrier, c.carrierText);
        EXPECT_EQ(reader.DeviceName, c.deviceText);
    }
}

// Covers two depths of failure: first single calls and the parameters class fail while the
// activity is available, then the player class is missing and everything that depends on the
// activity falls away.
TEST(ParametersPlatformTest, NativeFailuresLeaveUnknownAndAreLogged)
{
    {
        Phone phone(true);
        // With this class gone none of the nine texts checked below can be asked for, and IsTablet
        // falls back to false.
        phone.bridge->MissingClass(ParametersPlaform_Android::c_parametersClass);
        phone.Fail(c_infoClass, "getId");
        phone.Fail(c_contextClass, "getPackageName");
        Engine::ConsoleCapture capture;
        // The second argument is the bundle identifier to fall back on. It is used here because
        // getPackageName fails.
        ParametersPlaform_Android reader(phone.Script(), "com.quendle.qv.play");
        for (const std::string* text : {&reader.AppVersionCode, &reader.Carrier, &reader.DeviceName,
                                        &reader.DeviceShortName, &reader.DeviceType, &reader.Language, &reader.Locale,
                                        &reader.OsVersion, &reader.UDID}) {
            EXPECT_EQ(*text, "unknown");
        }
        EXPECT_FALSE(reader.IsTablet);
        EXPECT_EQ(reader.OS, "android");
        EXPECT_EQ(reader.BundleIdentifier, "com.quendle.qv.play");
        EXPECT_EQ(reader.AdvertisingID, "");
        // The id and the tracking flag are read independently: getId failed, yet
        // isLimitAdTrackingEnabled still answered false, so tracking counts as enabled.
        EXPECT_TRUE(reader.IsAdvertisingTrackingEnabled);
        // Failed calls must not skip the releases, so nothing may stay held on the error paths
        // either.
        EXPECT_EQ(phone.bridge->HeldReferences(), 0u);
        // A lower bound rather than an exact count, so extra log lines for the same failures do
        // not break the test.
        EXPECT_GE(capture.Lines().size(), 9u);
    }
    {
        Phone phone(true);
        // Without the player class there is no activity, so neither the package name nor the
        // advertising info can be asked for, although Play services are reported as present.
        phone.bridge->MissingClass(ParametersPlaform_Android::c_playerClass);
        Engine::ConsoleCapture capture;
        ParametersPlaform_Android reader(phone.Script());
        // No fallback identifier was passed this time, so the field ends as "unknown" instead of
        // the name given in the first block.
        EXPECT_EQ(reader.BundleIdentifier, "unknown");
        EXPECT_EQ(reader.AdvertisingID, "");
        EXPECT_FALSE(reader.IsAdvertisingTrackingEnabled);
        // The device questions go to another class and do not need the activity, so they are still
        // answered.
        EXPECT_EQ(reader.DeviceName, "Maker Model X");
        // Only the scripted activity, context and info the reader never received stay held.
        EXPECT_EQ(phone.bridge->HeldReferences(), 3u);
        // The missing class is reported once; the steps skipped because of it add no lines of
        // their own.
        EXPECT_EQ(capture.Lines().size(), 1u);
    }
}

TEST(ParametersPlatformTest, StubKnowsOnlyTheIdentifierAndTheLanguage)
{
    // The override is lifted again before the assertions, so the stub has to have read the
    // language while it was being constructed.
    Engine::SystemLocale::SetOverride("es_ES.UTF-8");
    Platform::ParametersPlatform_Stub stub("com.quendle.qv.play");
    Engine::SystemLocale::SetOverride(std::nullopt);
    EXPECT_EQ(stub.BundleIdentifier, "com.quendle.qv.play");
    // The stub gives the language as an English name, unlike the Android reader, which passes on a
    // code such as "es".
    EXPECT_EQ(stub.Language, "Spanish");
    for (const std::string* text : {&stub.AppVersionCode, &stub.Carrier, &stub.DeviceName, &stub.DeviceShortName,
                                    &stub.DeviceType, &stub.Locale, &stub.OS, &stub.OsVersion, &stub.UDID,
                                    &stub.AdvertisingID, &stub.AdvertisingIDType}) {
        EXPECT_EQ(*text, "unknown");
    }
    EXPECT_FALSE(stub.IsTablet);
    EXPECT_FALSE(stub.IsAdvertisingTrackingEnabled);
    EXPECT_EQ(stub.SecurityScore, 0);
    EXPECT_EQ(Platform::ParametersPlatform_Stub("").BundleIdentifier, "unknown");
}

// The desktop's native classes, over a made-up machine.
class DesktopPluginsTest : public ::testing::Test {
protected:
    // Builds the made-up machine: files for the product name and machine id, a fixed kernel
    // release, an app identity and a locale. Both files end in a newline, as such system files do,
    // while the tests expect the product name without it.
    void SetUp() override
    {
        Write("dmi/product_name", "ThinkBox 14\n");
        Write("machine-id", "0123456789abcdef0123456789abcdef\n");
        m_sources.dmiFolder = m_folder.Path() / "dmi";
        m_sources.machineIdFile = m_folder.Path() / "machine-id";
        m_sources.kernelRelease = [] { return std::string("6.1.0-test"); };
        Engine::DesktopParametersPlugin::SetIdentity({"com.quendle.qv.play", "7"});
        Engine::SystemLocale::SetOverride("pt_BR.UTF-8");
    }
    // The identity and the locale override are static state, so they would leak into later tests
    // if they were not cleared here.
    void TearDown() override
    {
        Engine::DesktopParametersPlugin::SetIdentity({});
        Engine::SystemLocale::SetOverride(std::nullopt);
    }

    // An output stream does not create missing folders, so the parent path is made first. The
    // stream is a temporary that closes at the end of the statement, so the text is on disk before
    // anything reads it.
    void Write(const std::string& relative, const std::string& text)
    {
        std::filesystem::create_directories((m_folder.Path() / relative).parent_path());
        std::ofstream(m_folder.Path() / relative) << text;
    }

    // Registers both plugins on a new bridge with the current m_sources. A test that changes the
    // sources calls this again afterwards to get a bridge that uses them.
    std::shared_ptr<Engine::DesktopNativeBridge> Bridge()
    {
        auto bridge = std::make_shared<Engine::DesktopNativeBridge>();
        Engine::DesktopParametersPlugin::Register(*bridge, m_sources);
        Engine::DesktopUtilitiesPlugin::Register(*bridge);
        return bridge;
    }

    Engine::Testing::TempFolder m_folder;
    Engine::DesktopParametersPlugin::Sources m_sources;
};

// Runs the Android reader unchanged over the desktop plugins, which shows that they answer under
// the class and method names the reader asks for.
TEST_F(DesktopPluginsTest, AnswersForTheAndroidReader)
{
    Engine::ConsoleCapture capture;
    auto bridge = Bridge();
    ParametersPlaform_Android reader(bridge, "com.quendle.qv.play");
    EXPECT_EQ(reader.AppVersionCode, "7");
    EXPECT_EQ(reader.Carrier, "unknown");
    EXPECT_EQ(reader.DeviceName, "ThinkBox 14");
    // The machine has no product_family file here, so the short name falls back to the full
    // product name. The test that writes that file gets "ThinkBox" instead.
    EXPECT_EQ(reader.DeviceShortName, "ThinkBox 14");
    EXPECT_EQ(reader.DeviceType, "phone");
    EXPECT_FALSE(reader.IsTablet);
    // Both values come from the override "pt_BR.UTF-8": the locale drops the encoding suffix, and
    // the language also drops the region.
    EXPECT_EQ(reader.Language, "pt");
    EXPECT_EQ(reader.Locale, "pt_BR");
    EXPECT_EQ(reader.OsVersion, "6.1.0-test");
    EXPECT_EQ(reader.AdvertisingID, "");
    EXPECT_FALSE(reader.IsAdvertisingTrackingEnabled);
    // HMAC-SHA256 keyed with the bundle id over the machine id (computed independently).
    EXPECT_EQ(reader.UDID, Engine::DesktopParametersPlugin::DeviceId("0123456789abcdef0123456789abcdef",
                                                                      "com.quendle.qv.play"));
    // A SHA-256 digest is 32 bytes, which makes 64 hexadecimal characters.
    EXPECT_EQ(reader.UDID.size(), 64u);
    // Half of the machine id is enough to search for: the raw id must not show up inside the
    // identifier that the app gets.
    EXPECT_EQ(reader.UDID.find("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(bridge->HeldReferences(), 0u);
}

// The first check compares with a literal digest, so changing the key, the message or the text
// form fails the test. That matters because such a change would give every existing device a new
// id. The same machine must also yield different ids for different applications.
TEST_F(DesktopPluginsTest, DeviceIdIsAKeyedHashSpecificToTheApplication)
{
    EXPECT_EQ(Engine::DesktopParametersPlugin::DeviceId("abc123", "com.quendle.qv.play"),
              "83a51c88cde0e7b368d915f6269aa5b7e257cbf1ce2870c20081ef8b5dcdba2e");
    EXPECT_NE(Engine::DesktopParametersPlugin::DeviceId("abc123", "com.other.app"),
              Engine::DesktopParametersPlugin::DeviceId("abc123", "com.quendle.qv.play"));
    EXPECT_EQ(Engine::DesktopParametersPlugin::DeviceId("", "com.quendle.qv.play"), "unknown");
    EXPECT_EQ(Engine::DesktopParametersPlugin::DeviceId("abc123", ""), "unknown");
}

TEST_F(DesktopPluginsTest, MachineWithoutAnswersSaysUnknown)
{
    // Written before the bridge is built; with this file present the short name comes from the
    // product family.
    Write("dmi/product_family", "ThinkBox\n");
    auto bridge = Bridge();
    Engine::NativeClass parameters(Engine::DesktopParametersPlugin::c_className, bridge);
    EXPECT_EQ(parameters.CallStatic("getDeviceShort").As<std::string>(), "ThinkBox");
    EXPECT_EQ(parameters.CallStatic("getCarrier").As<std::string>(), "");
    // The method takes no arguments, so a call that passes one gets a result that tests false
    // instead of the device name.
    EXPECT_FALSE(parameters.CallStatic("getDevice", {Engine::NativeValue(1)}));

    // Takes every source away: both paths point to nothing, the kernel release is empty and the
    // identity is cleared. This has to happen before the next Bridge() call, which passes the
    // sources on.
    m_sources.dmiFolder = m_folder.Path() / "absent";
    m_sources.machineIdFile = m_folder.Path() / "absent-id";
    m_sources.kernelRelease = [] { return std::string(); };
    Engine::DesktopParametersPlugin::SetIdentity({});
    auto bare = Bridge();
    Engine::NativeClass answers(Engine::DesktopParametersPlugin::c_className, bare);
    for (const char* method : {"getBundleVersionInternal", "getDevice", "getDeviceShort", "getSdkVersion", "getAndroidId"}) {
        EXPECT_EQ(answers.CallStatic(method).As<std::string>(), "unknown") << method;
    }
    // This question gets a real false as its answer, which is what keeps the Android reader away
    // from the advertising client on a desktop.
    Engine::NativeClass utilities(Engine::DesktopUtilitiesPlugin::c_className, bare);
    EXPECT_EQ(utilities.CallStatic("DoesGooglePlayServicesExist").As<bool>(), false);
}

// A fresh install: an empty data folder, an authored ProjectConfig and a running engine
// that delivers pause notifications.
class ParametersTest : public ::testing::Test {
protected:
    // The storage instance is disposed of before the folder is redirected, so the next access
    // opens its save file in the empty temporary folder rather than reusing what an earlier test
    // had open.
    void SetUp() override
    {
        Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        ForgetProjectConfig();
    }
    // Disposes of the storage before lifting the folder override, so no instance opened on the
    // temporary folder is left for later tests.
    void TearDown() override
    {
        Storage::KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
        ForgetProjectConfig();
    }

    // Destroys the cached config so that the next request loads it anew and sees the
    // ProjectConfig.json of the running test. Fetching the instance may itself log when there is
    // no such file, hence the capture.
    static void ForgetProjectConfig()
    {
        Engine::ConsoleCapture quiet;
        Engine::DataAssets::Destroy(ProjectConfig::Instance());
    }

    // Reads the count straight from storage instead of asking Parameters, so it proves that the
    // value was saved. The type is checked as well, so a count stored as text would fail rather
    // than be converted unnoticed.
    static std::int32_t StoredCount()
    {
        const Storage::Value stored = Storage::KeyValueStorage::GetValue(Parameters::SessionCountKey, Storage::Value());
        EXPECT_EQ(stored.GetTypeCode(), Storage::TypeCode::Int32);
        return stored.ToInt32(nullptr);
    }

    // Runs one frame after the notification so that it has been delivered by the time the caller
    // reads the count.
    void Notify(bool paused)
    {
        m_runtime.NotifyPause(paused);
        m_runtime.Step();
    }

    Engine::Testing::TempFolder m_data;
    Engine::Testing::ResourceFolder m_resources;
    Engine::Runtime m_runtime{std::make_shared<Engine::VirtualClock>()};
};

// Traces the count: construction stores 1, a pause leaves it, a resume makes it 2, and two pauses
// in a row change nothing. A second run starts from the stored 2 and writes 3.
TEST_F(ParametersTest, SessionsCountFirstUseAndEveryResumeAcrossRuns)
{
    Engine::ConsoleCapture quiet;
    {
        // The inner block ends the life of the first Parameters object, which the resume after it
        // relies on.
        Phone phone(false);
        Parameters first(phone.Script());
        EXPECT_EQ(StoredCount(), 1);
        Notify(true);
        EXPECT_EQ(StoredCount(), 1);
        Notify(false);
        EXPECT_EQ(StoredCount(), 2);
        Notify(true);
        Notify(true);
        EXPECT_EQ(StoredCount(), 2);
    }
    // A resume with no Parameters object alive must not count, so the destroyed object has to have
    // stopped listening. Otherwise this would store 3.
    Notify(false);
    EXPECT_EQ(StoredCount(), 2);

    // The next run opens the save file again.
    Storage::KeyValueStorage::DisposeInstance();
    Phone phone(false);
    Parameters second(phone.Script());
    EXPECT_EQ(StoredCount(), 3);
}

TEST_F(ParametersTest, UnreadableStoredCountStartsAgain)
{
    // Stored before Parameters is constructed, because the constructor reads the old count. A text
    // that is no number is treated as no count, so the first session is 1 again.
    Storage::KeyValueStorage::SetValue(Parameters::SessionCountKey, Storage::Value(std::string("many")));
    Engine::ConsoleCapture capture;
    Phone phone(false);
    Parameters parameters(phone.Script());
    EXPECT_EQ(StoredCount(), 1);
    bool warned = false;
    // Other log lines may be captured too, so one warning with the right text is enough.
    for (const auto& line : capture.Lines()) {
        warned = warned || (line.severity == Engine::ConsoleSeverity::Warning
                            && line.text.find("stored session count is unreadable") != std::string::npos);
    }
    EXPECT_TRUE(warned);
}

// Combines two origins in one line: AppVersion 0.1.0 comes from the project config, while
// AppVersionCode 41 comes from the phone's getBundleVersionInternal.
TEST_F(ParametersTest, DescribesTheIdentityAndTheDevice)
{
    m_resources.Write("ProjectConfig.json", R"({"type": "ProjectConfig", "fields": {
        "m_appName": "Zindle", "m_appShortName": "QV", "m_buildNumber": "5", "m_buildTime": "2024-05-06 07:08",
        "m_buildVersion": "0.1.0", "m_buildBundleIdentifier": "com.quendle.qv.play"}})");
    Phone phone(false);
    phone.Say("IsTablet", false);
    // The braces look like a format placeholder. They must come out unchanged in the description,
    // so device text must not be treated as part of a format string.
    phone.Say("getDevice", std::string("Pad {0}"));
    Parameters parameters(phone.Script());
    EXPECT_EQ(parameters.Project().BuildVersion(), "0.1.0");
    EXPECT_EQ(parameters.DescribeAll(),
              "Paramaters: AppName: Zindle, AppShortName: QV, AppVersion: 0.1.0, AppVersionCode: 41, BuildNumber: 5, "
              "BuildTime: 2024-05-06 07:08, Carrier: Carrier Co, DeviceName: Pad {0}, DeviceShortName: ModelX, "
              "DeviceType: phone, IsTablet: False, Language: es, Locale: es_ES, OS: android, OsVersion: 33, "
              "UDID: f00d");
}

TEST_F(ParametersTest, WithoutAProjectConfigTheIdentityIsEmpty)
{
    Engine::ConsoleCapture quiet;
    Phone phone(false);
    Parameters parameters(phone.Script());
    EXPECT_EQ(parameters.Project().AppName(), "");
    EXPECT_EQ(parameters.Project().BuildVersion(), "");
    // A reverse search limited to position 0 can match only at the start, so this is a prefix
    // check. The version code still says 41 because it comes from the phone and not from the
    // missing config.
    EXPECT_EQ(parameters.DescribeAll().rfind("Paramaters: AppName: , AppShortName: , AppVersion: , AppVersionCode: 41", 0),
              0u);
}

TEST_F(ParametersTest, LogAllWritesOneInfoLineInItsCategory)
{
    // The process-wide instance outlives this test, so it gets the authored identity.
    Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
    Phone phone(false);
    // Installed before LogAll, because the process-wide instance takes its answers from the
    // installed bridge if this is its first use.
    Engine::NativeBridge::Install(phone.Script());
    Engine::ConsoleCapture capture;
    Parameters::LogAll();
    Engine::NativeBridge::Install(nullptr);
    // Taken after the bridge is removed, so the instance has to describe itself from the answers
    // it already holds.
    const std::string expected = Parameters::Instance().DescribeAll();
    std::vector<std::string> matching;
    // Collects just the parameter lines, since building the instance may log other things. The
    // severity is checked on each match.
    for (const auto& line : capture.Lines()) {
        if (line.text.find("Paramaters: ") != std::string::npos) {
            EXPECT_EQ(line.severity, Engine::ConsoleSeverity::Info);
            matching.push_back(line.text);
        }
    }
    ASSERT_EQ(matching.size(), 1u);
    // The category opens the line and the description closes it; whatever the logger puts between
    // them is left open.
    EXPECT_EQ(matching[0].rfind("[Parameters]", 0), 0u) << matching[0];
    EXPECT_TRUE(matching[0].ends_with(" " + expected)) << matching[0];
    // The static accessor must answer from the same shared instance.
    EXPECT_EQ(Parameters::Locale(), Parameters::Instance().PlatformAnswers().Locale);
}

} // namespace
} // namespace Quendle::Core
