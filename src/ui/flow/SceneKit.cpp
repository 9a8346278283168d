/*
 * Builds UI nodes, widgets, animation clips and animator transitions for the screens, mostly by
 * composing a few small helpers. Stretch and Centre create a child and give it a RectTransform;
 * Fill and Label then add one visual component to it, and the buttons, badge and tile are made of
 * these. Clips start empty from Clip and are filled through Key, Event, Hold and Shield, while On
 * and After prepare transitions that Add hands to a graph. Tracks, events and transitions that the
 * engine refuses are logged and building goes on. The Register functions add to the engine's
 * shared property table.
 */
#include "ui/flow/SceneKit.h"

#include "engine/anim/AnimatedProperty.h"
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "text/data/UILocalise.h"
#include "text/localisation/UI/LocaliseText.h"

#include <utility>

namespace SceneKit {

// Works on its own copy, so the shared colour constants can be passed in and stay unchanged.
Engine::Colour WithAlpha(Engine::Colour colour, float alpha)
{
    colour.a = alpha;
    return colour;
}

Engine::GameObject& Stretch(std::string name, Engine::GameObject& parent)
{
    Engine::GameObject& node = Engine::GameObject::Create(std::move(name), &parent);
    auto& rect = node.AddComponent<Engine::RectTransform>();
    // Anchors at opposite corners with a zero size delta make the node follow its parent's size.
    // The size delta therefore reads as 0 here, which matters to helpers that take a width from
    // it.
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    rect.SetSizeDelta({0.0f, 0.0f});
    return node;
}

// Shifts the corner by half the size and leaves the rest to Centre: x = 100 with w = 200 gives a
// centre at 200.
Engine::GameObject& Place(std::string name, Engine::GameObject& parent, float x, float y, float w, float h)
{
    return Centre(std::move(name), parent, x + w * 0.5f, y + h * 0.5f, w, h);
}

Engine::GameObject& Centre(std::string name, Engine::GameObject& parent, float cx, float cy, float w, float h)
{
    Engine::GameObject& node = Engine::GameObject::Create(std::move(name), &parent);
    auto& rect = node.AddComponent<Engine::RectTransform>();
    rect.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    rect.SetPivot({0.5f, 0.5f});
    // Both anchors sit at the parent's top-left corner, where y grows upwards, so the downward
    // distance cy is negated: a centre 300 below the top is stored as -300.
    rect.SetAnchoredPosition({cx, -cy});
    rect.SetSizeDelta({w, h});
    return node;
}

Engine::Image& Fill(Engine::GameObject& node, Engine::Colour colour, std::string_view sprite)
{
    auto& image = node.AddComponent<Engine::Image>();
    image.SetColour(colour);
    image.SetSprite(std::string(sprite));
    return image;
}

Engine::Text& Label(Engine::GameObject& node, std::string text, const char* font, float size, Engine::Colour colour,
                    Engine::TextAnchor alignment)
{
    auto& label = node.AddComponent<Engine::Text>();
    label.SetText(std::move(text));
    label.SetFont(font);
    label.SetFontSize(size);
    label.SetColour(colour);
    label.SetAlignment(alignment);
    return label;
}

Engine::Text& GameLabel(Engine::GameObject& node, std::string key, const char* font, float size, Engine::Colour colour,
                        Engine::TextAnchor alignment, bool upperCase)
{
    // The label starts empty because the text comes from the key, through the component added next
    // to it on the same node.
    Engine::Text& label = Label(node, std::string(), font, size, colour, alignment);
    auto& localised = node.AddComponent<UILocalise>();
    localised.SetKey(std::move(key));
    localised.ForceUpperCase = upperCase;
    return label;
}

Engine::Text& LocalisedLabel(Engine::GameObject& node, std::string key, const char* font, float size,
                             Engine::Colour colour, Engine::TextAnchor alignment)
{
    Engine::Text& label = Label(node, std::string(), font, size, colour, alignment);
    auto& localised = node.AddComponent<Quendle::Localisation::UI::LocaliseText>();
    // This component is told which label to write to, and gets it before the key.
    localised.SetTextComponent(&label);
    localised.SetKey(std::move(key));
    return label;
}

Engine::Button& PillButton(Engine::GameObject& node, std::string key, Engine::Colour face, Engine::Colour ink,
                           float fontSize)
{
    Fill(node, face, Engine::Image::c_shapePill);
    auto& button = node.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    // The caption is a child stretched over the pill, so it keeps to the button's area whatever
    // size the node has.
    Engine::GameObject& caption = Stretch("Text", node);
    GameLabel(caption, std::move(key), c_titleFont, fontSize, ink);
    return button;
}

Engine::Button& IconButton(Engine::GameObject& node, std::string_view art, Engine::Colour disc, Engine::Colour glyph)
{
    Fill(node, disc, Engine::Image::c_shapeCircle);
    auto& button = node.AddComponent<Engine::Button>();
    button.SetTransition(Engine::Button::Transition::Scale);
    // The node must already have a RectTransform with a real size, as Place and Centre give it; a
    // stretched node would yield a width of 0 and an icon of no size. Only the width is read, so
    // the button is taken to be square. A width of 120 puts a 60 x 60 icon at (60, 60).
    auto& rect = *node.GetComponent<Engine::RectTransform>();
    const float size = rect.sizeDelta().x;
    Engine::GameObject& icon = Centre("Icon", node, size * 0.5f, size * 0.5f, size * 0.5f, size * 0.5f);
    // The glyph ignores the pointer, leaving presses to the disc, which is on the button's own
    // node.
    Fill(icon, glyph, art).SetRaycastTarget(false);
    return button;
}

Engine::GameObject& Badge(Engine::GameObject& button)
{
    const float size = button.GetComponent<Engine::RectTransform>()->sizeDelta().x;
    // The centre lies near the top-right corner and the badge overhangs slightly: on a button 120
    // wide it is at (103.2, 16.8), so its 44 units reach about 5 past the top and right edges.
    Engine::GameObject& badge = Centre("NewBadge", button, size * 0.86f, size * 0.14f, 44.0f, 44.0f);
    Fill(badge, c_gold, Engine::Image::c_shapeCircle).SetRaycastTarget(false);
    Engine::GameObject& mark = Stretch("Text", badge);
    Label(mark, "!", c_titleFont, 34.0f, c_white);
    badge.SetActive(false);
    return badge;
}

// Children are made from back to front: shadow, base, ring, then letter. All measures scale with
// the size; for 100 the shadow drops by 8, the corner radius is 18, the ring is 88 wide and the
// letter is 68 high, centred 3 below the middle.
void Tile(Engine::GameObject& node, float size, bool withPrevious)
{
    const float shadowDrop = size * 0.08f;
    const float radius = size * 0.18f;
    Engine::GameObject& shadow = Centre("Shadow", node, size * 0.5f, size * 0.5f + shadowDrop, size, size);
    Fill(shadow, c_ink, Engine::Image::c_shapeRounded).SetCornerRadius(radius);
    Engine::GameObject& base = Centre("Base", node, size * 0.5f, size * 0.5f, size, size);
    Fill(base, c_white, Engine::Image::c_shapeRounded).SetCornerRadius(radius);
    Engine::GameObject& detail = Centre("Detail", node, size * 0.5f, size * 0.5f, size * 0.88f, size * 0.88f);
    auto& ring = Fill(detail, c_ink, "Art/tile_ring");
    ring.SetRaycastTarget(false);
    for (Engine::GameObject* image : {&shadow, &base})
        image->GetComponent<Engine::Image>()->SetRaycastTarget(false);
    Engine::GameObject& text = Centre("Text", node, size * 0.5f, size * 0.53f, size, size);
    Label(text, std::string(), c_titleFont, size * 0.68f, c_white);
    if (withPrevious) {
        Engine::GameObject& previous = Centre("TextPrevious", node, size * 0.5f, size * 0.53f, size, size);
        // Starts fully transparent over the same spot as the current letter, so it stays unseen
        // until its alpha is raised.
        Label(previous, std::string(), c_titleFont, size * 0.68f, WithAlpha(c_white, 0.0f));
    }
}

std::shared_ptr<Engine::AnimationClip> Clip(std::string name, float seconds, bool loop)
{
    auto clip = std::make_shared<Engine::AnimationClip>(std::move(name));
    clip->SetLength(seconds);
    clip->SetLoop(loop);
    return clip;
}

void Key(Engine::AnimationClip& clip, std::string path, std::string component, std::string property,
         std::initializer_list<KeyPoint> keys)
{
    Engine::AnimationTrack track;
    track.path = std::move(path);
    track.component = std::move(component);
    track.property = std::move(property);
    for (const KeyPoint& point : keys) {
        Engine::Keyframe key;
        key.time = point.time;
        // All four channels are copied whatever the property uses; those a key point leaves out
        // are 0.
        key.value = {point.a, point.b, point.c, point.d};
        key.ease = point.ease;
        track.keys.push_back(key);
    }
    // An empty string means the track was accepted; otherwise it holds the reason.
    const std::string refused = clip.AddTrack(std::move(track));
    if (!refused.empty())
        Engine::Console::Error("Scene: clip " + clip.name() + ": " + refused);
}

void Event(Engine::AnimationClip& clip, float time, std::string method, Engine::ArgumentValue argument)
{
    Engine::AnimationEvent event;
    event.time = time;
    event.method = std::move(method);
    event.argument = std::move(argument);
    const std::string refused = clip.AddEvent(std::move(event));
    if (!refused.empty())
        Engine::Console::Error("Scene: clip " + clip.name() + ": " + refused);
}

void Hold(Engine::AnimationClip& clip, std::string path, std::string component, std::string property, float a, float b,
          float c, float d)
{
    // A single constant key at time 0 gives the value from the clip's first moment, with nothing
    // to ease towards.
    Key(clip, std::move(path), std::move(component), std::move(property),
        {KeyPoint{0.0f, a, b, c, d, Engine::Ease::Constant}});
}

Engine::AnimatorTransition On(std::string from, std::string to, std::string trigger, float duration)
{
    Engine::AnimatorTransition transition;
    transition.from = std::move(from);
    transition.to = std::move(to);
    transition.duration = duration;
    Engine::AnimatorCondition condition;
    condition.parameter = std::move(trigger);
    condition.mode = Engine::ConditionMode::If;
    transition.conditions.push_back(std::move(condition));
    return transition;
}

Engine::AnimatorTransition After(std::string from, std::string to, float duration)
{
    Engine::AnimatorTransition transition;
    transition.from = std::move(from);
    transition.to = std::move(to);
    // Exit time is a fraction of the clip, so 1 means its full length: a clip of 0.5 seconds is
    // left after 0.5 seconds. No condition is added.
    transition.exitTime = 1.0f;
    transition.duration = duration;
    return transition;
}

void Add(Engine::AnimatorController& graph, Engine::AnimatorTransition transition)
{
    std::string reason;
    // Both names are copied first because the transition is moved into the call, and the error
    // message still needs them.
    const std::string from = transition.from;
    const std::string to = transition.to;
    if (!graph.AddTransition(std::move(transition), &reason))
        Engine::Console::Error("Scene: transition " + from + " -> " + to + " refused: " + reason);
}

void RegisterProperties()
{
    // The table outlives a single screen, so a property already there is kept and repeated calls
    // do nothing.
    if (Engine::AnimatedProperties::Find(std::string(Engine::CanvasGroup::c_fullTypeName), "alpha") != nullptr)
        return;
    Engine::AnimatedProperty alpha;
    alpha.type = std::string(Engine::CanvasGroup::c_fullTypeName);
    alpha.name = "alpha";
    alpha.channels = 1;
    alpha.read = [](const Engine::Object& object, float* values) {
        values[0] = static_cast<const Engine::CanvasGroup&>(object).alpha();
    };
    alpha.write = [](Engine::Object& object, const float* values) {
        static_cast<Engine::CanvasGroup&>(object).SetAlpha(values[0]);
    };
    Engine::AnimatedProperties::Register(std::move(alpha));
}

// The type must name a component class, since the accessors below cast to Component without
// checking.
void RegisterEnabled(const char* type)
{
    if (Engine::AnimatedProperties::Find(type, "enabled") != nullptr)
        return;
    Engine::AnimatedProperty enabled;
    enabled.type = type;
    enabled.name = "enabled";
    enabled.channels = 1;
    enabled.discrete = true;
    enabled.read = [](const Engine::Object& object, float* values) {
        values[0] = static_cast<const Engine::Component&>(object).enabled() ? 1.0f : 0.0f;
    };
    enabled.write = [](Engine::Object& object, const float* values) {
        // The flag travels as a float, 1 for on and 0 for off; values above 0.5 switch the
        // component on, and exactly 0.5 switches it off.
        static_cast<Engine::Component&>(object).SetEnabled(values[0] > 0.5f);
    };
    Engine::AnimatedProperties::Register(std::move(enabled));
}

void Shield(Engine::AnimationClip& clip, float until)
{
    if (until <= 0.0f) {
        Hold(clip, "InputShield", "", "active", 0.0f);
        return;
    }
    // The first key is constant so that the flag stays at 1 and drops in one step: with 0.3 the
    // shield is up from 0 to 0.3 seconds, then down.
    Key(clip, "InputShield", "", "active", {{0.0f, 1.0f, 0, 0, 0, Engine::Ease::Constant}, {until, 0.0f}});
}

} // namespace SceneKit
