#pragma once
// A lazily created plain single instance (not a scene component).
//
// Instance() creates the one T with its argument-less constructor on first use and keeps
// it until Destroy(), which disposes it and forgets it so that the next Instance() makes a
// fresh one. Constructing a second T while one exists raises InvalidOperationError. T
// declares `static constexpr std::string_view c_fullTypeName` (dotted, '+' for nested
// types) and, if its constructor is not public, befriends SimpleSingleton<T>. Not
// synchronised: main thread only.

#include "core/pools/StringUtils.h"
#include "core/singletons/InvalidOperationError.h"

#include <memory>

namespace Quendle::Core {

template <typename T>
class SimpleSingleton {
public:
    SimpleSingleton(const SimpleSingleton&) = delete;
    SimpleSingleton& operator=(const SimpleSingleton&) = delete;
    virtual ~SimpleSingleton() = default;

    static T& Instance()
    {
        if (!s_instance)
            s_instance.reset(new T());
        return *s_instance;
    }

    static bool Exists() noexcept { return static_cast<bool>(s_instance); }

    static void Destroy()
    {
        if (!s_instance)
            return;
        s_instance->Dispose();
        s_instance.reset();
    }

    virtual void Dispose() {}

protected:
    SimpleSingleton()
    {
        // Instance() stores the new object only after its construction, so only a second,
        // manual construction meets a registered instance here.
        if (s_instance)
            throw InvalidOperationError(StringUtils::Format(
                "Singleton {0} already exist! Are you trying to instantiate it manually?", T::c_fullTypeName));
    }

private:
    static inline std::unique_ptr<T> s_instance;
};

} // namespace Quendle::Core
