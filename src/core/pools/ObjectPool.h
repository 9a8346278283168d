#pragma once
// A pool of reusable objects of a default-constructible type T.
//
// The pool owns every object it creates, for its own lifetime; Get lends one (an idle one
// when there is one, else a new one) and Release takes it back. Releasing an object that
// is already idle, or one this pool never lent, is refused and logged in the Core
// category: handing one object to two users would corrupt both. Optional callbacks run
// on every Get and on every accepted Release. Main thread only.

#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/logging/Log.h"
#include "core/logging/LogID.h"

namespace Quendle::Core {

template <class T>
class ObjectPool {
    static_assert(std::is_default_constructible_v<T>, "pooled objects are created without arguments");

public:
    using Action = std::function<void(T&)>;

    explicit ObjectPool(Action actionOnGet = {}, Action actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet))
        , m_ActionOnRelease(std::move(actionOnRelease))
    {
        m_Stack.reserve(4);
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    T* Get()
    {
        T* element = nullptr;
        if (m_Stack.empty()) {
            m_created.push_back(std::make_unique<T>());
            element = m_created.back().get();
            ++m_countAll;
        } else {
            element = m_Stack.back();
            m_Stack.pop_back();
        }
        m_idle[element] = false;
        if (m_ActionOnGet) {
            m_ActionOnGet(*element);
        }
        return element;
    }

    // False when the release was refused (already idle, or not lent by this pool).
    bool Release(T* element)
    {
        const auto found = m_idle.find(element);
        if (found == m_idle.end()) {
            Logging::Log::Error(LogID::CORE(),
                                "Internal error. Trying to release an object this pool did not create.");
            return false;
        }
        if (found->second) {
            Logging::Log::Error(LogID::CORE(),
                                "Internal error. Trying to destroy object that is already released to pool.");
            return false;
        }
        if (m_ActionOnRelease) {
            m_ActionOnRelease(*element);
        }
        found->second = true;
        m_Stack.push_back(element);
        return true;
    }

    // How many objects this pool has created.
    int countAll() const { return m_countAll; }
    int countActive() const { return m_countAll - countInactive(); }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }

private:
    std::vector<T*> m_Stack;
    std::vector<std::unique_ptr<T>> m_created;
    // Whether each object this pool created is idle.
    std::unordered_map<const T*, bool> m_idle;
    Action m_ActionOnGet;
    Action m_ActionOnRelease;
    int m_countAll = 0;
};

} // namespace Quendle::Core
