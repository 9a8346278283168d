/*
 * Fills the whole property bag in the constructor by querying native classes over one bridge. A
 * query that gives no answer costs only the fields that depend on it, which fall back to
 * "unknown", empty text, false or a build value, and the constructor goes on. The activity has to
 * be fetched early, because both the package name and the advertising id are reached through it;
 * it is released before the device queries, which do not need it.
 */
#include "core/platform/ParametersPlatform_Android.h"

#include "core/logging/Log.h"
#include "core/platform/Parameters.h"
#include "engine/platform/NativeClass.h"
#include "engine/platform/NativeObject.h"

#include <optional>
#include <string>

namespace Quendle::Core::Platform {
namespace {

// The error may be absent, because a call can succeed and still answer a value of another type;
// the line then ends without a reason.
void ReportFailure(std::string_view what, const std::optional<Engine::NativeError>& error)
{
    std::string line = "native query '" + std::string(what) + "' failed";
    if (error) {
        line += " (" + error->type + ": " + error->message + ")";
    }
    Logging::Log::Warning(Parameters::ParametersCategory(), line);
}

// The text a call answered; "unknown" when the call failed or answered no text.
std::string TextOf(const Engine::NativeResult& result, std::string_view what)
{
    // Empty text counts as an answer and is passed on as it is.
    if (std::optional<std::string> text = result.As<std::string>()) {
        return *text;
    }
    ReportFailure(what, result.Error());
    return "unknown";
}

} // namespace

ParametersPlaform_Android::ParametersPlaform_Android(std::shared_ptr<Engine::INativeBridge> bridge,
                                                     std::string_view buildBundleIdentifier)
{
    AdvertisingIDType = "AAID";

    bool playServices = false;
    {
        Engine::NativeClass utilities(c_utilitiesClass, bridge);
        // A failed query ends as false like a plain no, without a log line, and the advertising-id
        // step is then skipped.
        playServices = utilities.CallStatic("DoesGooglePlayServicesExist").As<bool>().value_or(false);
    }

    AdvertisingID = "";
    IsAdvertisingTrackingEnabled = false;

    // Declared outside the block because later steps need it, while the class handle can go as
    // soon as the activity has been fetched.
    Engine::NativeObject activity;
    {
        Engine::NativeClass player(c_playerClass, bridge);
        activity = Engine::NativeObject::Adopt(player.GetStatic("currentActivity"), bridge);
    }
    std::optional<std::string> packageName;
    if (activity.IsValid()) {
        Engine::NativeObject context = Engine::NativeObject::Adopt(activity.Call("getApplicationContext"), bridge);
        if (context.IsValid()) {
            Engine::NativeResult answer = context.Call("getPackageName");
            packageName = answer.As<std::string>();
            if (!packageName) {
                ReportFailure("getPackageName", answer.Error());
            }
        } else {
            ReportFailure("getApplicationContext", context.Error());
        }
    } else {
        ReportFailure("currentActivity", activity.Error());
    }
    // The installed package's own name wins. The build's identifier stands in when the activity,
    // its context or the name itself was not to be had, and "unknown" when that identifier is
    // empty too.
    if (packageName) {
        BundleIdentifier = *packageName;
    } else {
        BundleIdentifier = buildBundleIdentifier.empty() ? "unknown" : std::string(buildBundleIdentifier);
    }

    // The advertising-id client needs the activity; without one the id stays unknown (empty).
    if (playServices && activity.IsValid()) {
        Engine::NativeClass client(c_advertisingIdClientClass, bridge);
        const Engine::NativeResult infoAnswer = client.CallStatic("getAdvertisingIdInfo", {activity.Ref()});
        Engine::NativeObject info = Engine::NativeObject::Adopt(infoAnswer, bridge);
        if (info.IsValid()) {
            Engine::NativeResult id = info.Call("getId");
            Engine::NativeResult limited = info.Call("isLimitAdTrackingEnabled");
            std::optional<std::string> idText = id.As<std::string>();
            std::optional<bool> limitedFlag = limited.As<bool>();
            if (!id.IsOk()) {
                ReportFailure("getId", id.Error());
            }
            if (!limitedFlag) {
                ReportFailure("isLimitAdTrackingEnabled", limited.Error());
            }
            AdvertisingID = idText.value_or("");
            // The native flag says that tracking is limited and the field says that it is enabled,
            // hence the negation. Only an explicit false gives true; a missing answer counts as
            // not enabled.
            IsAdvertisingTrackingEnabled = limitedFlag.has_value() && !*limitedFlag;
        } else if (!infoAnswer.IsOk()) {
            ReportFailure("getAdvertisingIdInfo", infoAnswer.Error());
        }
    }
    activity.Reset();

    Engine::NativeClass parameters(c_parametersClass, bridge);
    AppVersionCode = TextOf(parameters.CallStatic("getBundleVersionInternal"), "getBundleVersionInternal");
    {
        std::optional<std::string> carrier = parameters.CallStatic("getCarrier").As<std::string>();
        // Unlike the texts read through TextOf, an empty carrier name also becomes "unknown", and
        // a failed query is not logged.
        Carrier = carrier && !carrier->empty() ? *carrier : "unknown";
    }
    DeviceName = TextOf(parameters.CallStatic("getDevice"), "getDevice");
    DeviceShortName = TextOf(parameters.CallStatic("getDeviceShort"), "getDeviceShort");
    {
        Engine::NativeResult answer = parameters.CallStatic("IsTablet");
        if (std::optional<bool> tablet = answer.As<bool>()) {
            DeviceType = *tablet ? "tablet" : "phone";
        } else {
            ReportFailure("IsTablet", answer.Error());
            DeviceType = "unknown";
        }
    }
    {
        Engine::NativeResult answer = parameters.CallStatic("IsTablet");
        // DeviceType can say that the answer is missing, but a bool cannot, so no answer counts as
        // not a tablet.
        IsTablet = answer.As<bool>().value_or(false);
    }
    Language = TextOf(parameters.CallStatic("getDefaultLanguage"), "getDefaultLanguage");
    Locale = TextOf(parameters.CallStatic("getLocale"), "getLocale");
    OS = "android";
    OsVersion = TextOf(parameters.CallStatic("getSdkVersion"), "getSdkVersion");
    UDID = TextOf(parameters.CallStatic("getAndroidId"), "getAndroidId");
    SecurityScore = 0;
}

} // namespace Quendle::Core::Platform
