/*
 * Keeps one process-wide table that turns a component type and a property name into a pair of
 * functions copying values between a live object and a plain float array. Typed accessors are
 * wrapped into one common form, and the built-in ones fill the table the first time anything asks
 * for it. Registering and looking up both scan the table from the front and compare both names.
 * Entries are replaced where they stand and never removed, because animation tracks keep pointers
 * to them. Nothing here takes a lock.
 */
#include "engine/anim/AnimatedProperty.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <deque>
#include <utility>

namespace Engine {
namespace {

// Wraps two typed functions so that callers need only an Object. The casts are unchecked, so the
// caller must pass an object that really is a T. The parameters are plain function pointers, which
// means the lambdas passed in cannot capture anything.
template <typename T>
AnimatedProperty Make(std::string name, std::size_t channels, void (*read)(const T&, float*),
                      void (*write)(T&, const float*))
{
    AnimatedProperty property;
    // The type stays empty for the scene object itself, which is how such properties are looked
    // up. As this is decided at compile time, GameObject needs no full type name constant.
    if constexpr (!std::is_same_v<T, GameObject>)
        property.type = std::string(T::c_fullTypeName);
    property.name = std::move(name);
    property.channels = channels;
    property.read = [read](const Object& target, float* values) { read(static_cast<const T&>(target), values); };
    property.write = [write](Object& target, const float* values) { write(static_cast<T&>(target), values); };
    return property;
}

void ReadColour(const Colour& colour, float* v)
{
    v[0] = colour.r;
    v[1] = colour.g;
    v[2] = colour.b;
    v[3] = colour.a;
}

// The channel order must match ReadColour, or a value read and written back would swap its
// colours.
Colour ColourOf(const float* v)
{
    return {v[0], v[1], v[2], v[3]};
}

template <typename T>
void AddColourProperties(std::deque<AnimatedProperty>& list)
{
    list.push_back(Make<T>(
        "colour", 4, [](const T& c, float* v) { ReadColour(c.colour(), v); },
        [](T& c, const float* v) { c.SetColour(ColourOf(v)); }));
    // Writes only the fourth channel and puts the other three back as they were, so a fade leaves
    // the tint alone. It overlaps with "colour": if both are written to one widget, the later
    // write decides the alpha.
    list.push_back(Make<T>(
        "alpha", 1, [](const T& c, float* v) { v[0] = c.colour().a; },
        [](T& c, const float* v) {
            Colour colour = c.colour();
            colour.a = v[0];
            c.SetColour(colour);
        }));
}

// Fills a local list and does not go through Register, which would call Table again while its
// static is still being initialised.
std::deque<AnimatedProperty> BuiltIns()
{
    std::deque<AnimatedProperty> list;
    // The flag travels as a float: 1 or 0 when read, and on writing 0.5 or more activates the
    // object while 0.49 deactivates it.
    AnimatedProperty active = Make<GameObject>(
        "active", 1, [](const GameObject& o, float* v) { v[0] = o.activeSelf() ? 1.0f : 0.0f; },
        [](GameObject& o, const float* v) { o.SetActive(v[0] >= 0.5f); });
    // Make leaves this false, so it is set before the entry is moved into the list.
    active.discrete = true;
    list.push_back(std::move(active));
    list.push_back(Make<GameObject>(
        "localPosition", 3,
        [](const GameObject& o, float* v) {
            const Vector3& p = o.transform().localPosition;
            v[0] = p.x;
            v[1] = p.y;
            v[2] = p.z;
        },
        [](GameObject& o, const float* v) { o.transform().localPosition = {v[0], v[1], v[2]}; }));
    list.push_back(Make<GameObject>(
        "localScale", 3,
        [](const GameObject& o, float* v) {
            const Vector3& s = o.transform().localScale;
            v[0] = s.x;
            v[1] = s.y;
            v[2] = s.z;
        },
        [](GameObject& o, const float* v) { o.transform().localScale = {v[0], v[1], v[2]}; }));
    list.push_back(Make<GameObject>(
        "rotation", 1, [](const GameObject& o, float* v) { v[0] = o.transform().localRotation; },
        [](GameObject& o, const float* v) { o.transform().localRotation = v[0]; }));

    list.push_back(Make<RectTransform>(
        "anchoredPosition", 2,
        [](const RectTransform& r, float* v) {
            v[0] = r.anchoredPosition().x;
            v[1] = r.anchoredPosition().y;
        },
        [](RectTransform& r, const float* v) { r.SetAnchoredPosition({v[0], v[1]}); }));
    list.push_back(Make<RectTransform>(
        "sizeDelta", 2,
        [](const RectTransform& r, float* v) {
            v[0] = r.sizeDelta().x;
            v[1] = r.sizeDelta().y;
        },
        [](RectTransform& r, const float* v) { r.SetSizeDelta({v[0], v[1]}); }));

    AddColourProperties<Image>(list);
    list.push_back(Make<Image>(
        "fillAmount", 1, [](const Image& i, float* v) { v[0] = i.fillAmount(); },
        [](Image& i, const float* v) { i.SetFillAmount(v[0]); }));
    AddColourProperties<Text>(list);
    // This does not clash with the "alpha" of Image or Text, as entries are told apart by type and
    // name together.
    list.push_back(Make<CanvasGroup>(
        "alpha", 1, [](const CanvasGroup& g, float* v) { v[0] = g.alpha(); },
        [](CanvasGroup& g, const float* v) { g.SetAlpha(v[0]); }));
    return list;
}

// A deque keeps every entry in place as more are registered.
std::deque<AnimatedProperty>& Table()
{
    // Built on the first call, so code that registers during static initialisation still finds the
    // built-in entries ahead of its own.
    static std::deque<AnimatedProperty> s_table = BuiltIns();
    return s_table;
}

} // namespace

// Replacing assigns into the existing entry, so its address stays the same and tracks already
// bound to it use the new functions and channel count from then on.
const AnimatedProperty& AnimatedProperties::Register(AnimatedProperty property)
{
    std::deque<AnimatedProperty>& table = Table();
    for (AnimatedProperty& existing : table) {
        if (existing.type == property.type && existing.name == property.name) {
            existing = std::move(property);
            return existing;
        }
    }
    table.push_back(std::move(property));
    return table.back();
}

// Both names must match exactly, including case. An empty type finds only the scene object's own
// properties and is not a wildcard.
const AnimatedProperty* AnimatedProperties::Find(std::string_view type, std::string_view name)
{
    for (const AnimatedProperty& property : Table()) {
        if (property.type == type && property.name == name)
            return &property;
    }
    return nullptr;
}

// Names come in the order they were registered: with only the built-ins, the empty type gives
// "active, localPosition, localScale, rotation". An unknown type gives an empty string, which
// AddTrack uses to leave the list out of its message.
std::string AnimatedProperties::NamesOf(std::string_view type)
{
    std::string names;
    for (const AnimatedProperty& property : Table()) {
        if (property.type != type)
            continue;
        if (!names.empty())
            names += ", ";
        names += property.name;
    }
    return names;
}

} // namespace Engine
