/*
 * Registers a native class whose two static methods share one reference-counted state with a
 * reachability change handler. The method closures own that state and the handler only observes
 * it, so dropping the class definition also ends the listening. A change that arrives before
 * SetReceiverName has been called is dropped, not queued.
 */
#include "engine/platform/DesktopNetworkStateReceiver.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine {
namespace {

struct ReceiverState {
    ReceiverState(Reachability& reachability, DesktopNetworkStateReceiver::Post post)
        : reachability(reachability), post(std::move(post))
    {
    }
    // Runs when the last method closure is gone, and takes back the handler that was added in
    // Register.
    ~ReceiverState() { reachability.RemoveChangeHandler(handler); }
    ReceiverState(const ReceiverState&) = delete;
    ReceiverState& operator=(const ReceiverState&) = delete;

    Reachability& reachability;
    DesktopNetworkStateReceiver::Post post;
    Reachability::HandlerId handler = 0;
    std::optional<std::string> receiver;
};

} // namespace

void DesktopNetworkStateReceiver::Register(DesktopNativeBridge& bridge, Reachability& reachability, Post post)
{
    auto state = std::make_shared<ReceiverState>(reachability, std::move(post));
    // A strong capture here would keep the state alive through its own handler, and the destructor
    // that removes the handler would never run.
    state->handler = reachability.AddChangeHandler([weak = std::weak_ptr<ReceiverState>(state)](bool connected) {
        const auto alive = weak.lock();
        if (alive && alive->receiver) {
            alive->post(NativeMessage{*alive->receiver, c_messageMethod, connected ? "true" : "false"});
        }
    });

    NativeClassDefinition definition;
    definition.staticMethods.emplace("SetReceiverName", [state](std::span<const NativeValue> arguments) -> NativeResult {
        std::string name;
        if (arguments.size() != 1 || !NativeArgument(arguments, 0, name)) {
            return BadNativeArguments(c_className, "SetReceiverName");
        }
        // A later call replaces the name. An empty string still counts as a receiver, since the
        // handler only tests whether the optional is set.
        state->receiver = std::move(name);
        return {};
    });
    definition.staticMethods.emplace("IsConnected", [state](std::span<const NativeValue> arguments) -> NativeResult {
        if (!arguments.empty()) {
            return BadNativeArguments(c_className, "IsConnected");
        }
        return NativeValue(state->reachability.IsConnected());
    });
    bridge.RegisterClass(c_className, std::move(definition));
}

} // namespace Engine
