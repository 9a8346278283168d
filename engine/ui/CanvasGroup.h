#pragma once
// A canvas group: an alpha, an interactable flag and a blocks-raycasts flag for a node and
// everything below it.
//
// Alphas multiply down the tree: a node is drawn at the product of the alphas of every
// enabled group on it and its ancestors (EffectiveAlpha), times its own colour's alpha.
// A node is interactable only while every enabled group on it and above it is
// (IsInteractable), and the pointer can hit it only while every such group blocks
// raycasts (BlocksRaycasts). A disabled group, or one on an inactive object, counts as
// absent. Alpha is kept in [0, 1]; a non-finite value is refused and logged. Authored
// fields: "m_alpha", "m_interactable", "m_blocksRaycasts". Main thread only.

#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"

namespace Engine {

class GameObject;

class CanvasGroup : public Component {
    ENGINE_COMPONENT(CanvasGroup, "Engine.UI.CanvasGroup")

public:
    CanvasGroup() = default;

    float alpha() const noexcept { return m_alpha; }
    void SetAlpha(float alpha);
    bool interactable() const noexcept { return m_interactable; }
    void SetInteractable(bool interactable) noexcept { m_interactable = interactable; }
    bool blocksRaycasts() const noexcept { return m_blocksRaycasts; }
    void SetBlocksRaycasts(bool blocks) noexcept { m_blocksRaycasts = blocks; }

    static float EffectiveAlpha(const GameObject& node);
    static bool IsInteractable(const GameObject& node);
    static bool BlocksRaycasts(const GameObject& node);

    static void BindMembers(TypeBinder<CanvasGroup>& binder);

private:
    float m_alpha = 1.0f;
    bool m_interactable = true;
    bool m_blocksRaycasts = true;
};

} // namespace Engine
