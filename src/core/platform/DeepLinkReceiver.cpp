/*
 * Registers the component's object with the current Android activity in Awake, then passes the
 * links that arrive as OnOpenURL messages to the derived class.
 */
#include "core/platform/DeepLinkReceiver.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "engine/core/GameObject.h"
#include "engine/platform/NativeClass.h"
#include "engine/platform/NativeObject.h"

namespace Quendle::Core {

// A derived class that overrides Awake must call this one, or its object is never registered.
void DeepLinkReceiver::Awake()
{
    Engine::NativeClass player(c_playerClassName);
    Engine::NativeObject activity = Engine::NativeObject::Adopt(player.GetStatic("currentActivity"));
    // A missing activity becomes a failed result, so both failures share the log line below.
    const Engine::NativeResult result = activity.IsValid()
                                            ? activity.Call(c_registerMethod, {gameObject().name()})
                                            : Engine::NativeResult::Failure("NoActivity", "no current activity");
    if (const auto& error = result.Error())
        Logging::Log::Info(LogID::PLATFORM(), "Opened links will not reach {0}: {1}", gameObject().name(), error->message);
}

void DeepLinkReceiver::OnOpenURL(const std::string& url)
{
    Logging::Log::Info(LogID::PLATFORM(), "Attempted to open URL: '{0}'", url);
    if (!url.empty())
        ProcessURL(url);
}

} // namespace Quendle::Core
