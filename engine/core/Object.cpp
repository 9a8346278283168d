/*
 * Hands out ids by atomic pre-increment, so the first is 1, and ties each anchor to its object.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace Engine {

namespace {
std::atomic<int> s_lastInstanceId{0};
}

Object::Object() : m_instanceId(++s_lastInstanceId), m_anchor(std::make_shared<detail::Anchor>())
{
    m_anchor->target = this;
    m_anchor->storage = this;
}

Object::~Object()
{
    m_anchor->target = nullptr;
    m_anchor->storage = nullptr;
}

} // namespace Engine
