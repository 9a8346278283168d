/*
 * Owns one object reference and the bridge that must release it. Create asks the bridge for a new
 * object and passes the answer to Adopt, which makes a handle holding either a reference or an
 * error. Call then forwards to the bridge or returns that error.
 */
#include "engine/platform/NativeObject.h"

#include <utility>

namespace Engine {
namespace {

NativeResult InvalidHandle(std::string_view what)
{
    return NativeResult::Failure("InvalidHandle", std::string(what) + ": no native reference");
}

} // namespace

NativeObject NativeObject::Create(std::string_view className, std::initializer_list<NativeValue> arguments,
                                  std::shared_ptr<INativeBridge> bridge)
{
    const NativeResult result = bridge->NewObject(className, std::span(arguments.begin(), arguments.size()));
    return Adopt(result, std::move(bridge));
}

// Takes over the reference inside `result`. Adopting the same result twice would make two handles
// that each release it.
NativeObject NativeObject::Adopt(const NativeResult& result, std::shared_ptr<INativeBridge> bridge)
{
    NativeObject object;
    object.m_bridge = std::move(bridge);
    // An answer without an error can still hold an empty reference or no reference at all; both
    // get the InvalidHandle error below.
    if (const auto ref = result.As<NativeRef>(); ref && *ref) {
        object.m_ref = *ref;
    } else if (result.Error()) {
        object.m_error = result.Error();
    } else {
        object.m_error = NativeError{"InvalidHandle", "the answer holds no native object"};
    }
    return object;
}

NativeObject::~NativeObject()
{
    Reset();
}

NativeObject::NativeObject(NativeObject&& other) noexcept
    : m_bridge(std::move(other.m_bridge)), m_ref(std::exchange(other.m_ref, {})), m_error(std::move(other.m_error))
{
}

NativeObject& NativeObject::operator=(NativeObject&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_bridge = std::move(other.m_bridge);
        m_ref = std::exchange(other.m_ref, {});
        m_error = std::move(other.m_error);
    }
    return *this;
}

NativeResult NativeObject::Call(std::string_view method, std::initializer_list<NativeValue> arguments) const
{
    if (!m_ref) {
        if (m_error) {
            return NativeResult::Failure(m_error->type, m_error->message);
        }
        // Reached when there is neither reference nor error, as after a valid handle was moved
        // from.
        return InvalidHandle(method);
    }
    return m_bridge->Call(m_ref, method, std::span(arguments.begin(), arguments.size()));
}

void NativeObject::Reset()
{
    if (m_ref) {
        // The member is emptied before Release runs, so a second Reset does nothing.
        m_bridge->Release(std::exchange(m_ref, {}));
    }
}

} // namespace Engine
