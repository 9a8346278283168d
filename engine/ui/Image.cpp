/*
 * Guards the fill amount of an image widget and binds its stored fields to their authored names.
 */
#include "engine/ui/Image.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void Image::SetFillAmount(float fraction)
{
    // std::clamp would let a NaN through, as every comparison with it is false; refusing it first
    // keeps the old amount.
    if (!std::isfinite(fraction)) {
        Console::Warning("Image on '" + gameObject().name() + "': refused a fill amount that is not a number");
        return;
    }
    m_fillAmount = std::clamp(fraction, 0.0f, 1.0f);
}

void Image::BindMembers(TypeBinder<Image>& binder)
{
    binder.Field("m_sprite", &Image::m_sprite);
    binder.Field("m_fillAmount", &Image::m_fillAmount);
    binder.Field("m_cornerRadius", &Image::m_cornerRadius);
    binder.Field("m_raycastTarget", &Image::m_raycastTarget);
    binder.Field("m_fillWindow", &Image::m_fillWindow);
}

} // namespace Engine
