/*
 * Stores the sizes a node asks of its layout group and raises the shared layout version when one
 * changes, which the layout roots compare in their end-of-frame step.
 */
#include "engine/ui/LayoutElement.h"

#include "engine/ui/LayoutRebuilder.h"

namespace Engine {

namespace {
void Change(float& field, float value)
{
    // A setter called each frame with the value already held must not raise the version, or every
    // layout root would rebuild each frame.
    if (field != value) {
        field = value;
        LayoutRebuilder::MarkChanged();
    }
}
} // namespace

void LayoutElement::SetIgnoreLayout(bool ignore)
{
    if (m_ignoreLayout != ignore) {
        m_ignoreLayout = ignore;
        LayoutRebuilder::MarkChanged();
    }
}

void LayoutElement::SetMinWidth(float width) { Change(m_minWidth, width); }
void LayoutElement::SetMinHeight(float height) { Change(m_minHeight, height); }
void LayoutElement::SetPreferredWidth(float width) { Change(m_preferredWidth, width); }
void LayoutElement::SetPreferredHeight(float height) { Change(m_preferredHeight, height); }
void LayoutElement::SetFlexibleWidth(float width) { Change(m_flexibleWidth, width); }
void LayoutElement::SetFlexibleHeight(float height) { Change(m_flexibleHeight, height); }

void LayoutElement::BindMembers(TypeBinder<LayoutElement>& binder)
{
    binder.Field("m_ignoreLayout", &LayoutElement::m_ignoreLayout);
    binder.Field("m_minWidth", &LayoutElement::m_minWidth);
    binder.Field("m_minHeight", &LayoutElement::m_minHeight);
    binder.Field("m_preferredWidth", &LayoutElement::m_preferredWidth);
    binder.Field("m_preferredHeight", &LayoutElement::m_preferredHeight);
    binder.Field("m_flexibleWidth", &LayoutElement::m_flexibleWidth);
    binder.Field("m_flexibleHeight", &LayoutElement::m_flexibleHeight);
}

// LayoutRebuilder treats a disabled element as absent, so switching it changes the sizes its node
// reports although no field was set.
void LayoutElement::OnEnable()
{
    LayoutRebuilder::MarkChanged();
}

void LayoutElement::OnDisable()
{
    LayoutRebuilder::MarkChanged();
}

} // namespace Engine
