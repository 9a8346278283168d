#pragma once
// Sets the immediate-mode drawing colour for a scope: the constructor keeps the current
// colour and sets the given one; Dispose (or the destructor, when Dispose was not called)
// puts the kept colour back. Main thread only.

#include "engine/ui/Colour.h"

namespace Quendle::Core {

class GUIColourScope {
public:
    explicit GUIColourScope(Engine::Colour colour);
    ~GUIColourScope();
    GUIColourScope(const GUIColourScope&) = delete;
    GUIColourScope& operator=(const GUIColourScope&) = delete;

    void Dispose();

private:
    Engine::Colour m_prevColour;
    bool m_disposed = false;
};

} // namespace Quendle::Core
