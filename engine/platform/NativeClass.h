#pragma once
// A handle to a native class, found through a bridge when it is made.
//
// Move-only; releases its reference when destroyed and keeps the bridge it came from
// alive. A class that was not found stays an invalid handle whose calls answer the error
// of the finding. Main thread only.

#include "engine/platform/NativeBridge.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// A native class, found when the handle is made.
class NativeClass {
public:
    explicit NativeClass(std::string_view className, std::shared_ptr<INativeBridge> bridge = NativeBridge::Current());
    ~NativeClass();
    NativeClass(NativeClass&& other) noexcept;
    NativeClass& operator=(NativeClass&& other) noexcept;
    NativeClass(const NativeClass&) = delete;
    NativeClass& operator=(const NativeClass&) = delete;

    // False when the class was not found; every call then answers the finding's error.
    bool IsValid() const { return static_cast<bool>(m_ref); }
    const std::string& Name() const { return m_name; }

    NativeResult CallStatic(std::string_view method, std::initializer_list<NativeValue> arguments = {}) const;
    NativeResult GetStatic(std::string_view field) const;

private:
    std::shared_ptr<INativeBridge> m_bridge;
    std::string m_name;
    NativeRef m_ref;
    NativeResult m_openResult;
};

} // namespace Engine
