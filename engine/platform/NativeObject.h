#pragma once
// A handle to a native object: created through a bridge, or taken over from a reference a
// native call answered.
//
// Move-only; releases its reference when destroyed (or on Reset) and keeps the bridge it
// came from alive. Main thread only.

#include "engine/platform/NativeBridge.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// A native object: created here, or taken over from a reference a call answered.
class NativeObject {
public:
    NativeObject() = default;
    static NativeObject Create(std::string_view className, std::initializer_list<NativeValue> arguments = {},
                               std::shared_ptr<INativeBridge> bridge = NativeBridge::Current());
    // Takes ownership of a reference found in `result`; an invalid handle when it holds none.
    static NativeObject Adopt(const NativeResult& result, std::shared_ptr<INativeBridge> bridge = NativeBridge::Current());
    ~NativeObject();
    NativeObject(NativeObject&& other) noexcept;
    NativeObject& operator=(NativeObject&& other) noexcept;
    NativeObject(const NativeObject&) = delete;
    NativeObject& operator=(const NativeObject&) = delete;

    bool IsValid() const { return static_cast<bool>(m_ref); }
    NativeRef Ref() const { return m_ref; }
    // Why the object could not be created or taken over; none when it is valid.
    const std::optional<NativeError>& Error() const { return m_error; }

    NativeResult Call(std::string_view method, std::initializer_list<NativeValue> arguments = {}) const;
    // Releases the reference now.
    void Reset();

private:
    std::shared_ptr<INativeBridge> m_bridge;
    NativeRef m_ref;
    std::optional<NativeError> m_error;
};

} // namespace Engine
