#pragma once
// The bridge to native platform classes, modelled on the phone's: find a class by its
// name, call its static methods and read its static fields, create objects and call their
// methods, and release every reference once its use ends.
//
// INativeBridge is what a platform provides: DesktopNativeBridge on this machine, a
// RecordingNativeBridge in tests. NativeBridge::Current() is the process-wide one (the
// desktop bridge with its classes unless a test installed another). Callers hold
// NativeClass and NativeObject handles rather than raw references. Errors come back in
// NativeResult, never as exceptions. Main thread only.

#include "engine/platform/NativeValue.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

class INativeBridge {
public:
    virtual ~INativeBridge() = default;

    // A reference to the class, or ClassNotFound.
    virtual NativeResult FindClass(std::string_view className) = 0;
    // A reference to a new object of the class.
    virtual NativeResult NewObject(std::string_view className, std::span<const NativeValue> arguments) = 0;
    virtual NativeResult CallStatic(NativeRef classRef, std::string_view method,
                                    std::span<const NativeValue> arguments) = 0;
    virtual NativeResult GetStaticField(NativeRef classRef, std::string_view field) = 0;
    virtual NativeResult Call(NativeRef object, std::string_view method, std::span<const NativeValue> arguments) = 0;
    // Releasing an unknown or empty reference does nothing.
    virtual void Release(NativeRef ref) = 0;
};

class NativeBridge {
public:
    static std::shared_ptr<INativeBridge> Current();
    // Installs a bridge (tests); an empty pointer returns to the desktop bridge.
    static void Install(std::shared_ptr<INativeBridge> bridge);
};

} // namespace Engine
