/*
 * Carries a message from Post, through the runtime's queue, to Deliver, which calls the method on
 * the target. The target is looked up by name at delivery, so an object created after posting can
 * still receive it. Handler exceptions end in Deliver and do not reach the queue.
 */
#include "engine/platform/NativeMessages.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <exception>
#include <string>

namespace Engine {
namespace {

std::string Target(const NativeMessage& message)
{
    return message.objectName + "." + message.method;
}

} // namespace

void NativeMessages::Post(NativeMessage message)
{
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr) {
        Console::Warning("NativeMessages: no runtime, dropped the message to " + Target(message));
        return;
    }
    // The queued function owns the message, so its text outlives this call.
    runtime->Post([message = std::move(message)] { Deliver(message); });
}

void NativeMessages::Deliver(const NativeMessage& message)
{
    // An object that is gone (or never existed) simply no longer listens.
    GameObject* target = GameObject::FindObjectByName(message.objectName);
    if (target == nullptr) {
        return;
    }
    // This is a view into the message's own text, so a handler that keeps it must copy it; an
    // empty string stays distinct from no argument.
    const std::optional<std::string_view> argument =
        message.argument ? std::optional<std::string_view>(*message.argument) : std::nullopt;
    try {
        target->SendMessage(message.method, argument);
    } catch (const std::exception& error) {
        Console::Error("NativeMessages: " + Target(message) + " failed: " + error.what());
    } catch (...) {
        Console::Error("NativeMessages: " + Target(message) + " failed with an unknown error");
    }
}

} // namespace Engine
