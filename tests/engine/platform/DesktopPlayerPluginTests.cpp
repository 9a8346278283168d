/*
 * Walks from the player class's static activity to its application context and on to the package
 * name. The answer must follow the identity held by the parameters plugin, and every reference
 * taken on the way must be back with the bridge at the end.
 */
#include "engine/platform/DesktopParametersPlugin.h"
#include "engine/platform/DesktopPlayerPlugin.h"
#include "engine/platform/NativeClass.h"
#include "engine/platform/NativeObject.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(DesktopPlayerPluginTest, ActivityChainAnswersThePackageNameAndReleasesEveryObject)
{
    auto bridge = std::make_shared<DesktopNativeBridge>();
    DesktopPlayerPlugin::Register(*bridge);
    // The identity is static, so it is saved here and put back at the end for the tests that
    // follow.
    const DesktopParametersPlugin::Identity before = DesktopParametersPlugin::GetIdentity();

    const auto packageName = [&bridge]() {
        NativeClass player(DesktopPlayerPlugin::c_className, bridge);
        // Adopt takes over the returned reference, so leaving the lambda releases it. Two runs of
        // the chain must therefore end with a held count of 0.
        NativeObject activity = NativeObject::Adopt(player.GetStatic("currentActivity"), bridge);
        EXPECT_TRUE(activity.IsValid());
        NativeObject context = NativeObject::Adopt(activity.Call("getApplicationContext"), bridge);
        EXPECT_TRUE(context.IsValid());
        EXPECT_FALSE(activity.Call("finish").IsOk());
        return context.Call("getPackageName").As<std::string>();
    };

    DesktopParametersPlugin::SetIdentity({"", "7"});
    // An empty package name is answered with a placeholder, not with an empty string.
    EXPECT_EQ(packageName(), "unknown");
    DesktopParametersPlugin::SetIdentity({"com.example.game", "7"});
    EXPECT_EQ(packageName(), "com.example.game");
    EXPECT_EQ(bridge->HeldReferences(), 0u);

    DesktopParametersPlugin::SetIdentity(before);
}

} // namespace
} // namespace Engine
