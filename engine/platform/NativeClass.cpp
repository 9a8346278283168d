/*
 * Looks a class up once, in the constructor, and keeps both the reference and the bridge's answer.
 * Calls forward to the bridge while the reference is set, and otherwise return the stored answer.
 * A move empties the source's reference, so one handle alone releases it.
 */
#include "engine/platform/NativeClass.h"

#include <utility>

namespace Engine {
namespace {

NativeResult InvalidHandle(std::string_view what)
{
    return NativeResult::Failure("InvalidHandle", std::string(what) + ": no native reference");
}

} // namespace

NativeClass::NativeClass(std::string_view className, std::shared_ptr<INativeBridge> bridge)
    : m_bridge(std::move(bridge)), m_name(className)
{
    // `bridge` has already been moved from, so the member is used; it must not be null.
    m_openResult = m_bridge->FindClass(className);
    if (const auto ref = m_openResult.As<NativeRef>()) {
        m_ref = *ref;
    } else if (m_openResult.IsOk()) {
        m_openResult = NativeResult::Failure("ClassNotFound", m_name + ": the bridge answered no class");
    }
}

NativeClass::~NativeClass()
{
    if (m_ref) {
        m_bridge->Release(m_ref);
    }
}

NativeClass::NativeClass(NativeClass&& other) noexcept
    : m_bridge(std::move(other.m_bridge)), m_name(std::move(other.m_name)), m_ref(std::exchange(other.m_ref, {})),
      m_openResult(std::move(other.m_openResult))
{
}

NativeClass& NativeClass::operator=(NativeClass&& other) noexcept
{
    if (this != &other) {
        // The old reference belongs to the old bridge, so it is released before m_bridge is
        // replaced.
        if (m_ref) {
            m_bridge->Release(m_ref);
        }
        m_bridge = std::move(other.m_bridge);
        m_name = std::move(other.m_name);
        m_ref = std::exchange(other.m_ref, {});
        m_openResult = std::move(other.m_openResult);
    }
    return *this;
}

NativeResult NativeClass::CallStatic(std::string_view method, std::initializer_list<NativeValue> arguments) const
{
    if (!m_ref) {
        // A null bridge marks a moved-from handle, whose stored answer has been moved away too.
        return m_bridge ? m_openResult : InvalidHandle(m_name);
    }
    return m_bridge->CallStatic(m_ref, method, std::span(arguments.begin(), arguments.size()));
}

NativeResult NativeClass::GetStatic(std::string_view field) const
{
    if (!m_ref) {
        return m_bridge ? m_openResult : InvalidHandle(m_name);
    }
    return m_bridge->GetStaticField(m_ref, field);
}

} // namespace Engine
