/*
 * Uses the canvas group's alpha as the marker's only state: Update reads it back, moves it one
 * step and writes it out as opacity and scale, so a press that returns during the shrink grows on
 * from the size reached.
 */
#include "ui/flow/InputWatcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

void InputWatcher::Start()
{
    canvas_group = gameObject().GetComponent<Engine::CanvasGroup>();
}

void InputWatcher::Update()
{
    Engine::CanvasGroup* group = canvas_group.Get();
    if (group == nullptr)
        return;
    const float dt = Engine::Time::deltaTime();
    float alpha = group->alpha();
    const Engine::PointerState pointer = Engine::Pointer::Current();
    if (pointer.primaryHeld) {
        // A frame of 0.02 s adds 0.2, so five of them fill it; min stops a long frame at 1.
        alpha = std::min(1.0f, alpha + 10.0f * dt);
        Engine::GameObject& node = gameObject();
        if (Engine::RectTransform* rect = node.GetComponent<Engine::RectTransform>())
            rect->SetPivotScreenPosition(pointer.position);
        else
            node.transform().localPosition = {pointer.position.x, pointer.position.y, 0.0f};
    } else {
        alpha = std::max(0.0f, alpha - 10.0f * dt);
    }
    group->SetAlpha(alpha);
    group->gameObject().transform().localScale = {alpha, alpha, 1.0f};
}
