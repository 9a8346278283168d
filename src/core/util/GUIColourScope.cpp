/*
 * Swaps the immediate GUI's colour on construction and restores the previous one once.
 */
#include "core/util/GUIColourScope.h"

#include "engine/render/ImmediateGui.h"

namespace Quendle::Core {

GUIColourScope::GUIColourScope(Engine::Colour colour) : m_prevColour(Engine::ImmediateGui::colour())
{
    Engine::ImmediateGui::SetColour(colour);
}

GUIColourScope::~GUIColourScope()
{
    Dispose();
}

void GUIColourScope::Dispose()
{
    if (m_disposed)
        return;
    // Keeps the destructor from restoring again after an early Dispose().
    m_disposed = true;
    Engine::ImmediateGui::SetColour(m_prevColour);
}

} // namespace Quendle::Core
