#pragma once
// Shared pieces of the UI tests: a canvas at the reference size, boxes laid out as
// fractions of their parent, a pointer driven frame by frame through the event system,
// and a receiver that writes every pointer event it gets into the engine test journal.

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

#include "../core/EngineTestSupport.h"

#include <string>

namespace UiTests {

// Writes "<object>.<event>" for every pointer event; takes drags only when told to.
class Recorder : public Engine::Component,
                 public Engine::PointerEnterHandler,
                 public Engine::PointerExitHandler,
                 public Engine::PointerDownHandler,
                 public Engine::PointerUpHandler,
                 public Engine::PointerClickHandler,
                 public Engine::DragHandler,
                 public Engine::ScrollHandler {
    ENGINE_COMPONENT(Recorder, "Tests.UI.Recorder")

public:
    bool drags = false;
    bool clicks = true;

    void OnPointerEnter(Engine::PointerEventData&) override { Note("enter"); }
    void OnPointerExit(Engine::PointerEventData&) override { Note("exit"); }
    void OnPointerDown(Engine::PointerEventData&) override { Note("down"); }
    void OnPointerUp(Engine::PointerEventData&) override { Note("up"); }
    void OnPointerClick(Engine::PointerEventData&) override { Note("click"); }
    bool WantsDrag() const override { return drags; }
    void OnBeginDrag(Engine::PointerEventData&) override { Note("begin-drag"); }
    void OnDrag(Engine::PointerEventData&) override { Note("drag"); }
    void OnEndDrag(Engine::PointerEventData&) override { Note("end-drag"); }
    void OnScroll(Engine::PointerEventData&) override { Note("scroll"); }

private:
    void Note(const char* event) { EngineTests::Note(gameObject().name() + "." + event); }
};

class UiTest : public EngineTests::EngineTest {
protected:
    UiTest()
    {
        Engine::Pointer::Reset();
        Engine::Canvas::SetScreenSize(Engine::Canvas::c_referenceResolution);
        m_root.AddComponent<Engine::Canvas>();
        m_system = &Engine::GameObject::Create("EventSystem").AddComponent<Engine::EventSystem>();
    }
    ~UiTest() override { Engine::Pointer::Reset(); }

    // A node covering the fractions [min, max] of its parent, with an image when `image`.
    static Engine::GameObject& Box(const std::string& name, Engine::GameObject& parent, Engine::Vector2 min,
                                   Engine::Vector2 max, bool image = true)
    {
        Engine::GameObject& node = Engine::GameObject::Create(name, &parent);
        auto& rect = node.AddComponent<Engine::RectTransform>();
        rect.SetAnchors(min, max);
        rect.SetSizeDelta({0.0f, 0.0f});
        if (image)
            node.AddComponent<Engine::Image>();
        return node;
    }

    // Screen pixels of a point given as fractions of the screen.
    static Engine::Vector2 At(float x, float y)
    {
        const Engine::Vector2 screen = Engine::Canvas::ScreenSize();
        return {screen.x * x, screen.y * y};
    }

    void PressAt(Engine::Vector2 point)
    {
        Engine::Pointer::Press(point);
        Frame(1.0 / 60.0);
    }
    void MoveTo(Engine::Vector2 point)
    {
        Engine::Pointer::MoveTo(point);
        Frame(1.0 / 60.0);
    }
    void Release()
    {
        Engine::Pointer::Release();
        Frame(1.0 / 60.0);
    }
    void Tap(Engine::Vector2 point)
    {
        PressAt(point);
        Release();
    }

    Engine::GameObject& m_root = Engine::GameObject::Create("Canvas");
    Engine::EventSystem* m_system = nullptr;
};

} // namespace UiTests
