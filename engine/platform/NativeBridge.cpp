/*
 * Holds the process-wide bridge and builds the desktop one when it is asked for while none is
 * installed. Callers get a shared pointer, so a bridge they hold outlives its replacement by
 * Install. Both functions take the same mutex around the shared slot.
 */
#include "engine/platform/NativeBridge.h"

#include "engine/platform/DesktopAlertView.h"
#include "engine/platform/DesktopNativeBridge.h"
#include "engine/platform/DesktopNetworkStateReceiver.h"
#include "engine/platform/DesktopParametersPlugin.h"
#include "engine/platform/DesktopPlayerPlugin.h"
#include "engine/platform/DesktopUtilitiesPlugin.h"
#include "engine/platform/DesktopWebView.h"
#include "engine/platform/NativeMessages.h"
#include "engine/platform/Reachability.h"

#include <mutex>

namespace Engine {
namespace {

struct BridgeState {
    std::mutex mutex;
    std::shared_ptr<INativeBridge> installed;
};

BridgeState& State()
{
    // Never destroyed, so the desktop classes never outlive the services they use at exit.
    static BridgeState* const s_state = new BridgeState();
    return *s_state;
}

// Every desktop class this build provides, wired to the process-wide services.
std::shared_ptr<INativeBridge> CreateDesktopBridge()
{
    auto bridge = std::make_shared<DesktopNativeBridge>();
    DesktopNetworkStateReceiver::Register(*bridge, Reachability::Instance(), NativeMessages::Post);
    DesktopParametersPlugin::Register(*bridge);
    DesktopUtilitiesPlugin::Register(*bridge);
    DesktopPlayerPlugin::Register(*bridge);
    DesktopAlertView::Register(*bridge, NativeMessages::Post);
    DesktopWebView::Register(*bridge, NativeMessages::Post);
    return bridge;
}

} // namespace

std::shared_ptr<INativeBridge> NativeBridge::Current()
{
    BridgeState& state = State();
    std::lock_guard lock(state.mutex);
    // The desktop bridge is built under the lock, so nothing in its creation may call Current or
    // Install: the mutex is not recursive and the thread would deadlock.
    if (!state.installed) {
        state.installed = CreateDesktopBridge();
    }
    return state.installed;
}

void NativeBridge::Install(std::shared_ptr<INativeBridge> bridge)
{
    BridgeState& state = State();
    std::lock_guard lock(state.mutex);
    // An empty pointer clears the slot, so the next Current builds a fresh desktop bridge instead
    // of reusing an earlier one.
    state.installed = std::move(bridge);
}

} // namespace Engine
