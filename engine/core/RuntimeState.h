#pragma once
// The runtime's scene and scheduler state, private to engine/core's own sources.
//
// SceneOps holds the operations that span objects, components and the runtime (hook
// calls with their exception guard, activation, destruction, task resumption); it is the
// one friend the scene classes share. Main thread only, except the message queue, which
// is guarded by its mutex.

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Task.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine::detail {

enum class Hook { Awake, OnEnable, Start, Update, FixedUpdate, LateUpdate, OnDisable, OnDestroy, Pause, Focus, Quit };

struct CoroutineEntry {
    Task root;
    Handle<Component> owner;
    const Component* ownerIdentity = nullptr;
    bool running = false;
    bool stopRequested = false;
    bool ended = false;
};

struct InvokeEntry {
    Handle<Component> owner;
    std::string method;
    double due = 0.0;
    // Order of the Invoke calls: ties in due time run in call order, and a call made while
    // delayed calls run waits for the next frame.
    std::uint64_t sequence = 0;
};

// One place in the hook order: the component and its liveness anchor, held so that the
// component's destruction during a pass reads as such.
struct HookEntry {
    Component* component = nullptr;
    std::shared_ptr<Anchor> anchor;

    Component* Live() const noexcept { return anchor->target != nullptr ? component : nullptr; }
};

struct RankedComponent {
    int order = 0;
    std::size_t place = 0;
    Component* component = nullptr;
};

struct QueuedMessage {
    enum class Kind { Post, Pause, Focus, Quit };
    Kind kind = Kind::Post;
    std::function<void()> post;
    bool flag = false;
};

struct RuntimeState {
    std::shared_ptr<Clock> clock;
    double startReal = 0.0;
    double lastReal = 0.0;
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedAccumulator = 0.0;
    int frameCount = 0;
    bool inFixedStep = false;
    bool inFrame = false;
    bool playing = true;

    std::vector<std::unique_ptr<GameObject>> sceneRoots;
    std::vector<std::unique_ptr<GameObject>> persistentRoots;
    std::vector<std::unique_ptr<GameObject>> destroyedObjects;
    std::vector<Handle<GameObject>> objectsWithDestroyedComponents;
    std::unordered_map<std::string, std::vector<GameObject*>> tags;
    std::vector<Handle<Component>> pendingStarts;
    std::vector<Handle<Component>> startsRunning;
    std::vector<Handle<Component>> batchAwakes;
    int batchDepth = 0;
    std::uint64_t nextSequence = 0;

    // Created components on active objects in hook order (execution order, then scene
    // order), kept between frames. Anything that changes who is in it or where (a creation,
    // a destroy, an activation, a move) marks it stale; it is rebuilt before the next pass
    // and never while a pass walks it, so a pass keeps the list it started with.
    std::vector<HookEntry> hookOrder;
    std::vector<RankedComponent> hookRanking;
    std::vector<GameObject*> hookWalk;
    bool hookOrderStale = true;
    int hookPasses = 0;

    std::vector<std::shared_ptr<CoroutineEntry>> coroutines;
    std::vector<InvokeEntry> invokes;
    std::uint64_t lastInvokeSequence = 0;

    std::mutex queueMutex;
    std::vector<QueuedMessage> queue;
    std::vector<QueuedMessage> delivering;

    Event<> frameStart;
    Event<> animation;
    Event<> render;
    Event<bool> pause;
    Event<bool> focus;
    Event<> quit;
};

struct SceneOps {
    static RuntimeState& State();
    static RuntimeState& State(Runtime& runtime) { return *runtime.m_state; }

    // Runs one hook of `component` and logs (never rethrows) what escapes it.
    static void Call(Component& component, Hook hook, bool flag = false);
    // The same, for a caller that holds the component's anchor for the whole call.
    static void CallHeld(Component& component, const Anchor& anchor, Hook hook, bool flag);
    static void LogException(std::string_view typeName, std::string_view objectName, std::string_view what,
                             std::string_view detail);

    // Fires OnEnable or OnDisable when the component's effective state changed.
    static void Refresh(Component& component);
    static bool ShouldBeEnabled(const Component& component);
    static void Awaken(std::vector<Component*> components);
    static void Activate(GameObject& object);
    static void Deactivate(GameObject& object);

    static void CollectSubtree(GameObject& object, std::vector<GameObject*>& out);
    static void CollectComponents(bool activeOnly, std::vector<Component*>& out);
    // The hook order, rebuilt first when stale and no pass is walking it.
    static const std::vector<HookEntry>& HookOrder();
    // Recomputes the cached active-in-hierarchy flags of `object` and its subtree.
    static void PropagateActive(GameObject& object);

    static std::unique_ptr<GameObject> Detach(GameObject& object);
    static std::vector<std::unique_ptr<GameObject>>& RootsOf(const GameObject& object);
    static void SetPersistent(GameObject& object, bool persistent);
    static void Untag(GameObject& object);
    static void MarkDestroyed(GameObject& object);
    static void MarkDestroyed(Component& component);
    static void RunDestroyHooks(Component& component);
    // Disable and destroy hooks of every component under `objects`, in execution order.
    static void RunDestroyHooks(const std::vector<GameObject*>& objects);
    static void FlushDestroyed();
    static void DestroyEverything(RuntimeState& state);

    static void StopCoroutinesOf(const Component& component);
    static void StopEntry(const std::shared_ptr<CoroutineEntry>& entry);
    static void DestroyFrame(CoroutineEntry& entry);
    static void ResumeEntry(const std::shared_ptr<CoroutineEntry>& entry);
    static bool IsReady(const Task::promise_type& leaf, bool endOfFrame);
    static void ResumeTasks(bool endOfFrame);
    static void RunInvokes();
    // Posts and application notifications queued so far, in arrival order.
    static void DeliverQueue(RuntimeState& state);
    static void CompleteBatch();
    static void Attach(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type);
    static void RunStarts();
    // Runs an update hook on every started, enabled component of an active object.
    static void RunUpdateHook(Hook hook);
    // Runs an application hook on every created component of an active object.
    static void RunApplicationHook(Hook hook, bool flag);

    static std::shared_ptr<Anchor> AnchorOf(const Object& object) { return object.m_anchor; }
    static void Erase(GameObject& object, const Component& component)
    {
        std::erase_if(object.m_components, [&component](const std::unique_ptr<Component>& c) { return c.get() == &component; });
    }
    static std::shared_ptr<CoroutineEntry> Entry(const CoroutineHandle& handle) { return handle.m_entry; }
    static CoroutineHandle MakeHandle(std::shared_ptr<CoroutineEntry> entry)
    {
        CoroutineHandle handle;
        handle.m_entry = std::move(entry);
        return handle;
    }
    static Task::Frame FrameOf(const Task& task) { return task.m_frame; }
};

} // namespace Engine::detail
