#pragma once
// The native bridge of the desktop: classes written in C++ and registered under the names
// the game asks for ("com.quendle.NetworkStateReceiver", ...).
//
// A class definition lists its static methods, static fields and, when objects of it can
// be made, a constructor; objects answer their methods through NativeInstance::Invoke. The
// bridge owns the objects it made until they are released. An exception thrown by a
// desktop class is caught here and answered as a "NativeException" error. Main thread only;
// not copyable.

#include "engine/platform/NativeBridge.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine {

class NativeInstance {
public:
    virtual ~NativeInstance() = default;
    virtual NativeResult Invoke(std::string_view method, std::span<const NativeValue> arguments) = 0;
};

struct NativeClassDefinition {
    using StaticMethod = std::function<NativeResult(std::span<const NativeValue> arguments)>;
    using StaticField = std::function<NativeResult()>;
    // Answers no object (null) when the arguments do not fit.
    using Constructor = std::function<std::unique_ptr<NativeInstance>(std::span<const NativeValue> arguments)>;

    std::map<std::string, StaticMethod, std::less<>> staticMethods;
    std::map<std::string, StaticField, std::less<>> staticFields;
    Constructor constructor;
};

class DesktopNativeBridge final : public INativeBridge {
public:
    DesktopNativeBridge() = default;
    DesktopNativeBridge(const DesktopNativeBridge&) = delete;
    DesktopNativeBridge& operator=(const DesktopNativeBridge&) = delete;

    // Replaces any class registered under the same name.
    void RegisterClass(std::string className, NativeClassDefinition definition);
    // Takes an object made by a desktop class (a field or method answering an object) and
    // returns the reference the caller will hold and release.
    NativeRef AdoptObject(std::string className, std::unique_ptr<NativeInstance> instance);

    NativeResult FindClass(std::string_view className) override;
    NativeResult NewObject(std::string_view className, std::span<const NativeValue> arguments) override;
    NativeResult CallStatic(NativeRef classRef, std::string_view method, std::span<const NativeValue> arguments) override;
    NativeResult GetStaticField(NativeRef classRef, std::string_view field) override;
    NativeResult Call(NativeRef object, std::string_view method, std::span<const NativeValue> arguments) override;
    void Release(NativeRef ref) override;

    // References currently held (found classes and live objects).
    std::size_t HeldReferences() const { return m_classRefs.size() + m_objects.size(); }

private:
    struct LiveObject {
        std::string className;
        std::unique_ptr<NativeInstance> instance;
    };

    NativeRef NextRef() { return NativeRef{m_nextId++}; }
    const NativeClassDefinition* ClassOf(NativeRef classRef, std::string& name) const;

    std::map<std::string, NativeClassDefinition, std::less<>> m_classes;
    std::map<std::uint64_t, std::string> m_classRefs;
    std::map<std::uint64_t, LiveObject> m_objects;
    std::uint64_t m_nextId = 1;
};

} // namespace Engine
