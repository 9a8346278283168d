/*
 * Turns the screen size into a canvas scale factor and keeps the shared list of enabled canvases.
 * Screen size, list and version sit in function-local statics, so each is built at its first use.
 * OnEnable, OnDisable and OnDestroy all go through Unlist, where the version is stepped.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Console.h"
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Engine {

namespace {
Vector2& ScreenSizeStore() noexcept
{
    static Vector2 s_screenSize = Canvas::c_referenceResolution;
    return s_screenSize;
}

std::vector<Canvas*>& EnabledStore() noexcept
{
    static std::vector<Canvas*> s_enabled;
    return s_enabled;
}

unsigned& VersionStore() noexcept
{
    static unsigned s_version = 0;
    return s_version;
}

// Steps the version even when the canvas was not listed, so a disable followed by a destroy counts
// twice.
void Unlist(Canvas* canvas)
{
    std::erase(EnabledStore(), canvas);
    ++VersionStore();
}
} // namespace

float Canvas::ScaleFactor() const noexcept
{
    const Vector2 screen = ScreenSize();
    const float widthLog = std::log2(screen.x / c_referenceResolution.x);
    const float heightLog = std::log2(screen.y / c_referenceResolution.y);
    // A 2160x1920 screen has logs 1 and 0; a match of 0.5 gives 2^0.5, about 1.41.
    return std::exp2(widthLog + (heightLog - widthLog) * m_matchWidthOrHeight);
}

void Canvas::SetMatchWidthOrHeight(float match) noexcept
{
    // std::clamp would let a NaN through, so a non-finite match falls back to 0.5.
    m_matchWidthOrHeight = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;
}

Vector2 Canvas::ScreenSize() noexcept
{
    return ScreenSizeStore();
}

bool Canvas::SetScreenSize(Vector2 pixels)
{
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || pixels.x <= 0.0f || pixels.y <= 0.0f) {
        Console::Error("Canvas: refused screen size " + std::to_string(pixels.x) + "x" + std::to_string(pixels.y));
        return false;
    }
    ScreenSizeStore() = pixels;
    return true;
}

const std::vector<Canvas*>& Canvas::Enabled() noexcept
{
    return EnabledStore();
}

unsigned Canvas::EnabledVersion() noexcept
{
    return VersionStore();
}

bool Canvas::IsNested() const noexcept
{
    for (const GameObject* node = gameObject().parent(); node != nullptr; node = node->parent()) {
        if (node->GetComponent<Canvas>() != nullptr)
            return true;
    }
    return false;
}

void Canvas::OnEnable()
{
    // Removing first keeps the canvas listed once and steps the version for the enable too.
    Unlist(this);
    EnabledStore().push_back(this);
}

void Canvas::OnDisable()
{
    Unlist(this);
}

void Canvas::OnDestroy()
{
    Unlist(this);
}

void Canvas::BindMembers(TypeBinder<Canvas>& binder)
{
    binder.Field("m_matchWidthOrHeight", &Canvas::m_matchWidthOrHeight);
}

} // namespace Engine
