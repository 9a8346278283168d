#pragma once
// The way native answers reach the game: messages to named scene objects, queued on the
// engine's main-thread queue and delivered at the start of the next frame.
//
// Only the platform layer posts here. Delivery finds the first active object of that name
// and calls the named method on its components; a message to a missing object is dropped,
// and an exception thrown by the handler is caught and logged. Post may be called from any
// thread while the runtime lives (with no runtime the message is dropped and logged);
// Deliver runs on the main thread.

#include "engine/platform/NativeMessage.h"

namespace Engine {

class NativeMessages {
public:
    static void Post(NativeMessage message);
    static void Deliver(const NativeMessage& message);
};

} // namespace Engine
