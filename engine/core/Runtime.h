#pragma once
// The frame loop and the scene it drives.
//
// One Runtime owns the scene (objects, components, tasks, delayed calls) and runs it one
// frame per Step(). Constructing a runtime makes it the current one (Runtime::Current(),
// used by GameObject::Create, the finds and Time); destroying it destroys its whole scene
// (OnDisable/OnDestroy run, with IsPlaying() false) and restores the previous runtime.
//
// Each Step(), in this order:
//   1. queued posts and application notifications (pause, focus, quit) in the order they
//      were queued, then frame-start handlers (input sampling), then whatever those
//      handlers queued; a notification reaches every created component on an active
//      object (execution order, then scene order), then each subscriber of the matching
//      event;
//   2. fixed steps: as many FixedUpdates as whole fixed deltas of scaled time elapsed
//      (at most a third of a second's worth per frame);
//   3. pending Starts, then Update (execution order, then scene order);
//   4. delayed calls and tasks waiting for the next frame, seconds or a condition;
//   5. animation handlers;
//   6. LateUpdate;
//   7. render handlers, tasks waiting for the end of the frame (same frame count), then
//      the frees of objects and components destroyed during the frame.
// The hook order is kept between frames and rebuilt only after a component is created or
// destroyed or an object is activated, deactivated or moved; a pass that is running keeps
// the order it started with, and skips what is destroyed during it.
// An exception escaping a hook, handler, post or task is caught, logged to the console as
// an error with the component's type and object name, and the frame goes on.
//
// Post and the Notify calls may be made from any thread; everything else is main thread.

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/Time.h"

#include <functional>
#include <memory>

namespace Engine {

namespace detail {
struct RuntimeState;
struct SceneOps;
} // namespace detail

class Runtime {
public:
    // A null clock means the real steady clock.
    explicit Runtime(std::shared_ptr<Clock> clock = nullptr);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current() noexcept;
    // The current runtime; no runtime is a programming error (std::logic_error).
    static Runtime& Instance();

    void Step();

    // Destroys the loaded scene's roots (not the persistent ones), runs their disable and
    // destroy hooks at once, then builds the next scene inside a scene batch. The old
    // scene's memory is freed at the end of the frame, so this may be called from one of
    // its hooks or tasks.
    void LoadScene(const std::function<void()>& build);

    // Queues `message` to run on the main thread at the start of the next frame.
    void Post(std::function<void()> message);
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();
    Event<bool>& PauseEvent() noexcept;
    Event<bool>& FocusEvent() noexcept;
    Event<>& QuitEvent() noexcept;

    EventToken AddFrameStartHandler(std::function<void()> handler);
    void RemoveFrameStartHandler(EventToken token);
    EventToken AddAnimationHandler(std::function<void()> handler);
    void RemoveAnimationHandler(EventToken token);
    EventToken AddRenderHandler(std::function<void()> handler);
    void RemoveRenderHandler(EventToken token);

    // Whether a current runtime exists and is in its playing state (always, unless a test
    // switches it off, or the runtime is being torn down).
    static bool IsPlaying() noexcept;
    void SetPlaying(bool playing) noexcept;
    // This system never runs inside an authoring editor.
    static constexpr bool IsEditor() noexcept { return false; }

    Clock& GetClock() const noexcept;

private:
    friend struct detail::SceneOps;
    friend class Time;

    std::unique_ptr<detail::RuntimeState> m_state;
    Runtime* m_previous;
};

} // namespace Engine
