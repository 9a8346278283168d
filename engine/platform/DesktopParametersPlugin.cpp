/*
 * Answers questions about the machine and the build through native static methods that take no
 * arguments. Register moves the sources into one shared, constant object and wraps each text
 * answer with TextMethod, which rejects arguments before the answer runs. Files and identity are
 * read again at each call, so a later SetIdentity shows in the next answer. The identity is
 * process-wide state behind a mutex and is handed out by copy.
 */
#include "engine/platform/DesktopParametersPlugin.h"

#include "engine/platform/SystemLocale.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>

namespace Engine {
namespace {

constexpr const char* c_unknown = "unknown";

std::mutex& IdentityMutex()
{
    static std::mutex mutex;
    return mutex;
}

DesktopParametersPlugin::Identity& CurrentIdentity()
{
    static DesktopParametersPlugin::Identity identity;
    return identity;
}

// Copies under the lock, so callers hold no reference that SetIdentity could change under them.
DesktopParametersPlugin::Identity IdentityNow()
{
    std::lock_guard lock(IdentityMutex());
    return CurrentIdentity();
}

std::string Trimmed(std::string text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    // Both positions are inclusive, hence the + 1: for " ab\n" first is 1 and last is 2, which
    // gives a length of 2.
    return text.substr(first, last - first + 1);
}

// The first line of a small system file, trimmed; empty when it cannot be read.
std::string ReadLine(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) {
        return {};
    }
    return Trimmed(std::move(line));
}

std::string OrUnknown(std::string text)
{
    return text.empty() ? std::string(c_unknown) : text;
}

using Answer = std::function<std::string()>;

NativeClassDefinition::StaticMethod TextMethod(const char* name, Answer answer)
{
    // The closure keeps the bare pointer, so name must outlive the registered class; Register
    // passes string literals.
    return [name, answer = std::move(answer)](std::span<const NativeValue> arguments) -> NativeResult {
        if (!arguments.empty()) {
            return BadNativeArguments(DesktopParametersPlugin::c_className, name);
        }
        return NativeValue(answer());
    };
}

} // namespace

DesktopParametersPlugin::Sources DesktopParametersPlugin::SystemSources()
{
    Sources sources;
    sources.dmiFolder = "/sys/class/dmi/id";
    sources.machineIdFile = "/etc/machine-id";
    sources.kernelRelease = [] {
        struct utsname name {};
        return ::uname(&name) == 0 ? std::string(name.release) : std::string();
    };
    return sources;
}

DesktopParametersPlugin::Identity DesktopParametersPlugin::GetIdentity()
{
    return IdentityNow();
}

void DesktopParametersPlugin::SetIdentity(Identity identity)
{
    std::lock_guard lock(IdentityMutex());
    CurrentIdentity() = std::move(identity);
}

std::string DesktopParametersPlugin::DeviceId(std::string_view machineId, std::string_view bundleIdentifier)
{
    if (machineId.empty() || bundleIdentifier.empty()) {
        return c_unknown;
    }
    // Large enough for any digest. HMAC sets the real length, 32 bytes for SHA-256, which makes 64
    // hex digits.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The key comes first, then the message; swapping the two would change every device id.
    if (HMAC(EVP_sha256(), bundleIdentifier.data(), static_cast<int>(bundleIdentifier.size()),
             reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size(), digest, &length)
        == nullptr) {
        return c_unknown;
    }
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits and the terminating null. A byte of 10 prints as "0a", so each byte keeps its
        // width.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

void DesktopParametersPlugin::Register(DesktopNativeBridge& bridge, Sources sources)
{
    // Shared because the closures outlive this call and several of them read the same sources.
    auto shared = std::make_shared<const Sources>(std::move(sources));
    NativeClassDefinition definition;
    auto add = [&](const char* name, Answer answer) {
        definition.staticMethods.emplace(name, TextMethod(name, std::move(answer)));
    };

    add("getBundleVersionInternal", [] { return OrUnknown(IdentityNow().buildNumber); });
    // Not passed through OrUnknown, so the answer stays an empty string.
    add("getCarrier", [] { return std::string(); });
    add("getDevice", [shared] { return OrUnknown(ReadLine(shared->dmiFolder / "product_name")); });
    // The product name is read only when the family is missing or blank.
    add("getDeviceShort", [shared] {
        std::string family = ReadLine(shared->dmiFolder / "product_family");
        return OrUnknown(family.empty() ? ReadLine(shared->dmiFolder / "product_name") : family);
    });
    add("getDefaultLanguage", [] { return OrUnknown(SystemLocale::Language()); });
    add("getLocale", [] { return OrUnknown(SystemLocale::Locale()); });
    // Calling an empty std::function would throw, so sources without a kernelRelease answer
    // "unknown" instead.
    add("getSdkVersion", [shared] { return OrUnknown(shared->kernelRelease ? shared->kernelRelease() : std::string()); });
    add("getAndroidId", [shared] { return DeviceId(ReadLine(shared->machineIdFile), IdentityNow().bundleIdentifier); });
    // The answer is a bool, which TextMethod cannot carry, so the argument check is repeated here.
    definition.staticMethods.emplace("IsTablet", [](std::span<const NativeValue> arguments) -> NativeResult {
        if (!arguments.empty()) {
            return BadNativeArguments(c_className, "IsTablet");
        }
        return NativeValue(false);
    });
    bridge.RegisterClass(c_className, std::move(definition));
}

} // namespace Engine
