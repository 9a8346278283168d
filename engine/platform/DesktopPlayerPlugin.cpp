/*
 * Answers a chain of native objects that leads from a static field to the application's bundle
 * identifier. Reading currentActivity adopts a new Activity into the bridge, getApplicationContext
 * on it adopts a new Context, and getPackageName there reads the identity held by
 * DesktopParametersPlugin. No object is cached, so each read makes another one for its caller to
 * release.
 */
#include "engine/platform/DesktopPlayerPlugin.h"

#include "engine/platform/DesktopParametersPlugin.h"

#include <memory>
#include <string>

namespace Engine {
namespace {

// Also the answer for a known method called with arguments, since the callers test name and
// argument count together.
NativeResult NoSuchMethod(std::string_view owner, std::string_view method)
{
    return NativeResult::Failure("NoSuchMethod", std::string(owner) + "." + std::string(method));
}

class Context final : public NativeInstance {
public:
    NativeResult Invoke(std::string_view method, std::span<const NativeValue> arguments) override
    {
        if (method == "getPackageName" && arguments.empty()) {
            // Read at call time, so a context made before SetIdentity still answers the later
            // identifier.
            const std::string bundle = DesktopParametersPlugin::GetIdentity().bundleIdentifier;
            return NativeValue(bundle.empty() ? std::string("unknown") : bundle);
        }
        return NoSuchMethod("android.content.Context", method);
    }
};

class Activity final : public NativeInstance {
public:
    explicit Activity(DesktopNativeBridge& bridge) : m_bridge(bridge) {}

    NativeResult Invoke(std::string_view method, std::span<const NativeValue> arguments) override
    {
        if (method == "getApplicationContext" && arguments.empty()) {
            return NativeValue(m_bridge.AdoptObject("android.content.Context", std::make_unique<Context>()));
        }
        return NoSuchMethod("android.app.Activity", method);
    }

private:
    DesktopNativeBridge& m_bridge;
};

} // namespace

void DesktopPlayerPlugin::Register(DesktopNativeBridge& bridge)
{
    NativeClassDefinition definition;
    // The bridge owns its classes, so the field's reference to it cannot dangle.
    definition.staticFields["currentActivity"] = [&bridge]() -> NativeResult {
        return NativeValue(bridge.AdoptObject("android.app.Activity", std::make_unique<Activity>(bridge)));
    };
    bridge.RegisterClass(c_className, std::move(definition));
}

} // namespace Engine
