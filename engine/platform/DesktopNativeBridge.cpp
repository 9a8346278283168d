/*
 * Looks up classes by name and hands out numbered references to them and to the objects they make;
 * later calls come back through those numbers. FindClass leads to CallStatic and GetStaticField,
 * NewObject and AdoptObject lead to Call, and Release ends either kind. Both kinds draw on one
 * counter, so a number stands for a class or an object, not both. Failed lookups and exceptions
 * from class code come back as failure results that say what was asked for.
 */
#include "engine/platform/DesktopNativeBridge.h"

#include <exception>

namespace Engine {
namespace {

// Runs desktop class code, answering an escaping exception as the native side's error.
template <typename Body>
NativeResult Guarded(std::string_view where, Body&& body)
{
    try {
        return body();
    } catch (const std::exception& error) {
        return NativeResult::Failure("NativeException", std::string(where) + ": " + error.what());
    } catch (...) {
        return NativeResult::Failure("NativeException", std::string(where) + ": unknown error");
    }
}

std::string Member(std::string_view className, std::string_view member)
{
    return std::string(className) + "." + std::string(member);
}

} // namespace

void DesktopNativeBridge::RegisterClass(std::string className, NativeClassDefinition definition)
{
    m_classes.insert_or_assign(std::move(className), std::move(definition));
}

NativeResult DesktopNativeBridge::FindClass(std::string_view className)
{
    const auto it = m_classes.find(className);
    if (it == m_classes.end()) {
        return NativeResult::Failure("ClassNotFound", std::string(className));
    }
    // Each find makes a new reference, even for the same class: two finds in a row on a new bridge
    // give 1 and 2, and each is held until released. The name is stored, not the definition, so
    // after a class is registered again an older reference reaches the new one.
    const NativeRef ref = NextRef();
    m_classRefs.emplace(ref.id, it->first);
    return NativeValue(ref);
}

const NativeClassDefinition* DesktopNativeBridge::ClassOf(NativeRef classRef, std::string& name) const
{
    const auto ref = m_classRefs.find(classRef.id);
    if (ref == m_classRefs.end()) {
        return nullptr;
    }
    name = ref->second;
    const auto definition = m_classes.find(name);
    return definition == m_classes.end() ? nullptr : &definition->second;
}

NativeResult DesktopNativeBridge::NewObject(std::string_view className, std::span<const NativeValue> arguments)
{
    const auto it = m_classes.find(className);
    if (it == m_classes.end()) {
        return NativeResult::Failure("ClassNotFound", std::string(className));
    }
    if (!it->second.constructor) {
        return NativeResult::Failure("InstantiationFailed", std::string(className) + " has no constructor");
    }
    std::unique_ptr<NativeInstance> instance;
    // The object comes out through the capture, while the result only tells whether the
    // constructor threw. If it did not, a null instance means it refused the arguments.
    const NativeResult built = Guarded(Member(className, "<init>"), [&]() -> NativeResult {
        instance = it->second.constructor(arguments);
        return {};
    });
    if (!built) {
        return built;
    }
    if (!instance) {
        return BadNativeArguments(className, "<init>");
    }
    return NativeValue(AdoptObject(it->first, std::move(instance)));
}

NativeResult DesktopNativeBridge::CallStatic(NativeRef classRef, std::string_view method,
                                             std::span<const NativeValue> arguments)
{
    std::string name;
    const NativeClassDefinition* definition = ClassOf(classRef, name);
    if (definition == nullptr) {
        return NativeResult::Failure("InvalidHandle", "no class behind " + DescribeNative(classRef));
    }
    const auto it = definition->staticMethods.find(method);
    if (it == definition->staticMethods.end()) {
        return NativeResult::Failure("NoSuchMethod", Member(name, method));
    }
    // Copy the method: a desktop class may register classes while it runs.
    const NativeClassDefinition::StaticMethod body = it->second;
    return Guarded(Member(name, method), [&] { return body(arguments); });
}

// The instance must not be null, as Call uses it unchecked. The class name only serves error texts
// here and need not be registered.
NativeRef DesktopNativeBridge::AdoptObject(std::string className, std::unique_ptr<NativeInstance> instance)
{
    const NativeRef ref = NextRef();
    m_objects.emplace(ref.id, LiveObject{std::move(className), std::move(instance)});
    return ref;
}

NativeResult DesktopNativeBridge::GetStaticField(NativeRef classRef, std::string_view field)
{
    std::string name;
    const NativeClassDefinition* definition = ClassOf(classRef, name);
    if (definition == nullptr) {
        return NativeResult::Failure("InvalidHandle", "no class behind " + DescribeNative(classRef));
    }
    const auto it = definition->staticFields.find(field);
    if (it == definition->staticFields.end()) {
        return NativeResult::Failure("NoSuchField", Member(name, field));
    }
    // Copied, like a static method, so the running body survives its class being registered again.
    const NativeClassDefinition::StaticField body = it->second;
    return Guarded(Member(name, field), [&] { return body(); });
}

NativeResult DesktopNativeBridge::Call(NativeRef object, std::string_view method, std::span<const NativeValue> arguments)
{
    const auto it = m_objects.find(object.id);
    if (it == m_objects.end()) {
        return NativeResult::Failure("InvalidHandle", "no object behind " + DescribeNative(object));
    }
    // Unknown methods are left for Invoke to answer; the bridge has no list of an object's
    // methods.
    NativeInstance* instance = it->second.instance.get();
    return Guarded(Member(it->second.className, method), [&] { return instance->Invoke(method, arguments); });
}

void DesktopNativeBridge::Release(NativeRef ref)
{
    // The number is in at most one of the maps, and erasing an absent key does nothing, so a
    // repeated release has no effect. Erasing an object destroys its instance.
    m_classRefs.erase(ref.id);
    m_objects.erase(ref.id);
}

} // namespace Engine
