/*
 * Decides when a layout is rebuilt and runs the passes that do it. Setters raise one global
 * version; RebuildIfChanged compares that version and a fingerprint of the tree with what the root
 * last built from. A rebuild runs Calculate and then Control, first for widths and then for
 * heights. Groups and fitters work from MinSize, PreferredSize and FlexibleSize, which let a
 * layout element override the node's own group.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

namespace Engine {

namespace {

// Starts above the 0 of a fresh Built, so a root's first check finds a difference and rebuilds.
std::uint64_t s_version = 1;

const LayoutElement* ElementOf(const GameObject& node)
{
    const LayoutElement* element = node.GetComponent<LayoutElement>();
    return element != nullptr && element->enabled() ? element : nullptr;
}

// A disabled group is reported as none, so the totals it gathered earlier are no longer used.
const LayoutGroup* GroupOf(const GameObject& node)
{
    const LayoutGroup* group = node.GetComponent<LayoutGroup>();
    return group != nullptr && group->enabled() ? group : nullptr;
}

void Mix(std::uint64_t& hash, std::uint64_t value) noexcept
{
    // FNV-1a over the value's bytes.
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (i * 8)) & 0xffu;
        hash *= 1099511628211ull;
    }
}

void MixTree(std::uint64_t& hash, const GameObject& node)
{
    // The count marks where each level ends. Without it, A holding B would hash the same as A and
    // B side by side.
    Mix(hash, node.ChildCount());
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        const GameObject& child = node.Child(i);
        // The lowest bit carries the active flag: id 21 gives 43 when active and 42 when hidden.
        // Children of a hidden node are skipped, as they take no part in the layout.
        Mix(hash, static_cast<std::uint64_t>(child.GetInstanceID()) * 2u + (child.activeSelf() ? 1u : 0u));
        if (child.activeSelf())
            MixTree(hash, child);
    }
}

} // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(GameObject& root)
{
    // Widths must be fully set before heights are gathered, because a group's height may depend on
    // its width.
    for (int axis = 0; axis < 2; ++axis) {
        Calculate(root, axis);
        Control(root, axis);
    }
}

float LayoutRebuilder::MinSize(const GameObject& node, int axis)
{
    if (const LayoutElement* element = ElementOf(node); element != nullptr && element->min(axis) >= 0.0f)
        return element->min(axis);
    if (const LayoutGroup* group = GroupOf(node))
        return group->minSize(axis);
    return 0.0f;
}

float LayoutRebuilder::PreferredSize(const GameObject& node, int axis)
{
    float preferred = 0.0f;
    if (const LayoutElement* element = ElementOf(node); element != nullptr && element->preferred(axis) >= 0.0f)
        preferred = element->preferred(axis);
    else if (const LayoutGroup* group = GroupOf(node))
        preferred = group->preferredSize(axis);
    // The two sizes can come from different places, such as a preferred 50 from the element and a
    // minimum 80 from the group; the result is then 80.
    return std::max(preferred, MinSize(node, axis));
}

float LayoutRebuilder::FlexibleSize(const GameObject& node, int axis)
{
    if (const LayoutElement* element = ElementOf(node); element != nullptr && element->flexible(axis) >= 0.0f)
        return element->flexible(axis);
    if (const LayoutGroup* group = GroupOf(node))
        return group->flexibleSize(axis);
    return 0.0f;
}

bool LayoutRebuilder::IgnoresLayout(const GameObject& node)
{
    if (!node.activeSelf())
        return true;
    const LayoutElement* element = ElementOf(node);
    return element != nullptr && element->ignoreLayout();
}

void LayoutRebuilder::MarkChanged() noexcept
{
    ++s_version;
}

std::uint64_t LayoutRebuilder::Version() noexcept
{
    return s_version;
}

std::uint64_t LayoutRebuilder::Signature(const GameObject& root)
{
    std::uint64_t hash = 14695981039346656037ull;
    const Vector2 size = RectTransform::SizeOf(root);
    // Sizes are compared in steps of 1/64 unit, so smaller jitter mostly leaves the fingerprint
    // alone. The signed step keeps the conversion of a negative size defined.
    Mix(hash, static_cast<std::uint64_t>(static_cast<std::int64_t>(size.x * 64.0f)));
    Mix(hash, static_cast<std::uint64_t>(static_cast<std::int64_t>(size.y * 64.0f)));
    MixTree(hash, root);
    return hash;
}

bool LayoutRebuilder::IsController(const GameObject& node)
{
    if (GroupOf(node) != nullptr)
        return true;
    const ContentSizeFitter* fitter = node.GetComponent<ContentSizeFitter>();
    return fitter != nullptr && fitter->enabled();
}

void LayoutRebuilder::RebuildIfChanged(GameObject& root, Built& built)
{
    // Only the topmost controller rebuilds; its passes reach the active nodes below it, so a
    // nested group would repeat the work.
    for (const GameObject* up = root.parent(); up != nullptr; up = up->parent()) {
        if (IsController(*up))
            return;
    }
    // The version is shared by all layouts, so a change in one makes every root rebuild once.
    if (built.version == s_version && built.signature == Signature(root))
        return;
    ForceRebuildLayoutImmediate(root);
    // The rebuild may resize the root itself (a fitter on it): remember what it left.
    built = {s_version, Signature(root)};
}

void LayoutRebuilder::Calculate(GameObject& node, int axis)
{
    if (!node.activeSelf())
        return;
    // Children come first because the group reads the totals their own groups have just stored.
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        Calculate(node.Child(i), axis);
    if (LayoutGroup* group = node.GetComponent<LayoutGroup>(); group != nullptr && group->enabled())
        group->CalculateLayoutInput(axis);
}

void LayoutRebuilder::Control(GameObject& node, int axis)
{
    if (!node.activeSelf())
        return;
    // The fitter sets this node's size, which the group then reads to place its children, so it
    // must run first.
    if (ContentSizeFitter* fitter = node.GetComponent<ContentSizeFitter>(); fitter != nullptr && fitter->enabled())
        fitter->SetLayout(axis);
    if (LayoutGroup* group = node.GetComponent<LayoutGroup>(); group != nullptr && group->enabled())
        group->SetLayout(axis);
    // Children come last: their groups lay out within the size just given to them.
    for (std::size_t i = 0; i < node.ChildCount(); ++i)
        Control(node.Child(i), axis);
}

} // namespace Engine
