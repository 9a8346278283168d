#pragma once
// Weak handle to a scene object or component.
//
// A handle reads as empty (Get() == nullptr) from the moment its target is destroyed; it
// never keeps the target alive. Handles are small values: copy them freely, keep them
// across frames in place of raw pointers. Main thread only.

#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace Engine {

// T may be incomplete where a handle is declared (a class's static handle to itself).
template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : m_anchor(target != nullptr ? target->Object::m_anchor : nullptr) {}
    Handle(T& target) : m_anchor(target.Object::m_anchor) {}

    template <typename U>
        requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
    Handle(const Handle<U>& other) : m_anchor(other.m_anchor)
    {
    }

    T* Get() const noexcept
    {
        static_assert(std::is_base_of_v<Object, T>, "handles refer to scene objects or components");
        return m_anchor ? static_cast<T*>(m_anchor->target) : nullptr;
    }
    T* operator->() const noexcept { return Get(); }
    T& operator*() const noexcept { return *Get(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }

    // True when this handle was taken from `object`, even after it was destroyed.
    bool Refers(const Object& object) const noexcept { return m_anchor == object.m_anchor; }

    void Reset() noexcept { m_anchor.reset(); }

    template <typename U>
    bool operator==(const Handle<U>& other) const noexcept
    {
        return m_anchor == other.m_anchor;
    }

private:
    template <typename U>
    friend class Handle;

    std::shared_ptr<detail::Anchor> m_anchor;
};

} // namespace Engine
