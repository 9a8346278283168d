/*
 * Fills the platform properties in one pass in the constructor: the system's language code becomes
 * an English name through ICU, and the rest are the given identifier or fixed placeholders.
 */
#include "core/platform/ParametersPlatform_Stub.h"

#include "engine/platform/SystemLocale.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

namespace Quendle::Core::Platform {
namespace {

std::string EnglishLanguageName(const std::string& languageCode)
{
    const icu::Locale locale(languageCode.c_str());
    icu::UnicodeString name;
    locale.getDisplayLanguage(icu::Locale::getEnglish(), name);
    std::string text;
    // toUTF8String appends to its target, so the string has to start empty.
    name.toUTF8String(text);
    // ICU answers the code itself when it knows no name for it.
    if (text.empty() || text == languageCode) {
        return "unknown";
    }
    return text;
}

} // namespace

ParametersPlatform_Stub::ParametersPlatform_Stub(std::string_view applicationIdentifier)
{
    AppVersionCode = "unknown";
    // An empty identifier would otherwise leave the property blank; a given one is copied out of
    // the view into a string of its own.
    BundleIdentifier = applicationIdentifier.empty() ? "unknown" : std::string(applicationIdentifier);
    Carrier = "unknown";
    DeviceName = "unknown";
    DeviceShortName = "unknown";
    DeviceType = "unknown";
    IsTablet = false;
    Language = EnglishLanguageName(Engine::SystemLocale::Language());
    Locale = "unknown";
    OS = "unknown";
    OsVersion = "unknown";
    UDID = "unknown";
    SecurityScore = 0;
    AdvertisingID = "unknown";
    IsAdvertisingTrackingEnabled = false;
    AdvertisingIDType = "unknown";
}

} // namespace Quendle::Core::Platform
