/*
 * Runs one game frame at a time and carries out the scene changes that hooks ask for along the
 * way. Step reads the clock and works through its stages in a fixed order, while the SceneOps
 * functions act on the state of the current Runtime. Creating, activating or destroying objects
 * marks the hook order stale, and a later pass rebuilds it. Because a hook may destroy nearly
 * anything, loops hold handles or shared anchors while user code runs. Exceptions from hooks,
 * tasks and handlers are logged, so the rest of the frame goes on.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Console.h"
#include "engine/core/RuntimeState.h"
#include "engine/core/SceneBatch.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace Engine {

namespace {

// Null while no runtime exists. A new Runtime puts itself here and remembers the one it replaced,
// so runtimes can nest.
Runtime* s_current = nullptr;

// Fixed steps catch up on at most this much scaled time per frame, so one long frame
// cannot start a spiral of ever longer catch-ups.
constexpr double c_maximumFixedCatchUp = 1.0 / 3.0;
// Destroy hooks may destroy further objects; a chain longer than this is cut.
constexpr int c_maximumDestroyPasses = 64;

const char* HookName(detail::Hook hook)
{
    switch (hook) {
    case detail::Hook::Awake: return "Awake";
    case detail::Hook::OnEnable: return "OnEnable";
    case detail::Hook::Start: return "Start";
    case detail::Hook::Update: return "Update";
    case detail::Hook::FixedUpdate: return "FixedUpdate";
    case detail::Hook::LateUpdate: return "LateUpdate";
    case detail::Hook::OnDisable: return "OnDisable";
    case detail::Hook::OnDestroy: return "OnDestroy";
    case detail::Hook::Pause: return "OnApplicationPause";
    case detail::Hook::Focus: return "OnApplicationFocus";
    case detail::Hook::Quit: return "OnApplicationQuit";
    }
    return "hook";
}

// Rethrows the exception being handled to find its type, so it may only be called from inside a
// catch block; with no exception active, the bare throw would end the process.
std::string DescribeCurrentException()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown exception";
    }
}

// Wraps callbacks that belong to no component. A failure in a posted message is logged as
// "Exception in Runtime.Post: ..." and the caller carries on with the next one.
template <typename F>
void Guarded(std::string_view source, std::string_view what, F&& action)
{
    try {
        action();
    } catch (...) {
        detail::SceneOps::LogException(source, "", DescribeCurrentException(), what);
    }
}

// Execution order only: a stable sort keeps scene order among equals.
bool RunsBefore(const Handle<Component>& a, const Handle<Component>& b)
{
    return a->ExecutionOrder() < b->ExecutionOrder();
}

// Marks a pass over the hook order, which keeps the list from being rebuilt under it.
class HookPass {
public:
    explicit HookPass(detail::RuntimeState& state) : m_state(state) { ++m_state.hookPasses; }
    ~HookPass() { --m_state.hookPasses; }
    HookPass(const HookPass&) = delete;
    HookPass& operator=(const HookPass&) = delete;

private:
    detail::RuntimeState& m_state;
};

// Marks a task as running while its code or its condition runs, so that stopping it from
// there only asks for the stop; the frame goes once control is back.
class RunningTask {
public:
    // Keeps only a reference, so the caller must hold a shared pointer to the entry for as long as
    // this guard lives.
    explicit RunningTask(detail::CoroutineEntry& entry) : m_entry(entry) { m_entry.running = true; }
    ~RunningTask() { m_entry.running = false; }
    RunningTask(const RunningTask&) = delete;
    RunningTask& operator=(const RunningTask&) = delete;

private:
    detail::CoroutineEntry& m_entry;
};

} // namespace

namespace detail {

// Looks the runtime up afresh on each call, which is why ~Runtime makes itself current before it
// tears its scene down.
RuntimeState& SceneOps::State()
{
    Runtime* runtime = Runtime::Current();
    if (runtime == nullptr)
        throw std::logic_error("no Engine::Runtime is running");
    return *runtime->m_state;
}

// The detail is printed before the text of the error: type Door, object Hall, what "bad key" and
// detail Update give "Exception in Door.Update on 'Hall': bad key".
void SceneOps::LogException(std::string_view typeName, std::string_view objectName, std::string_view what,
                            std::string_view detail)
{
    std::string line = "Exception in ";
    line.append(typeName).append(".").append(detail);
    if (!objectName.empty())
        line.append(" on '").append(objectName).append("'");
    line.append(": ").append(what);
    Console::Error(line);
}

// Takes its own share of the anchor for the length of the call. The hook may free the component,
// and CallHeld still has to read the anchor's storage afterwards.
void SceneOps::Call(Component& component, Hook hook, bool flag)
{
    const std::shared_ptr<Anchor> anchor = component.m_anchor;
    CallHeld(component, *anchor, hook, flag);
}

// Dispatches one hook and logs what it throws, so a failing component does not end the pass for
// the others. The caller must keep the anchor alive throughout: Call does it with a copy, the hook
// passes with the entries of the hook order. The flag reaches only Pause and Focus.
void SceneOps::CallHeld(Component& component, const Anchor& anchor, Hook hook, bool flag)
{
    // The type outlives the component, which may free itself inside the hook.
    const ComponentType& type = *component.m_type;
    try {
        switch (hook) {
        case Hook::Awake: component.Awake(); break;
        case Hook::OnEnable: component.OnEnable(); break;
        case Hook::Start: component.Start(); break;
        case Hook::Update: component.Update(); break;
        case Hook::FixedUpdate: component.FixedUpdate(); break;
        case Hook::LateUpdate: component.LateUpdate(); break;
        case Hook::OnDisable: component.OnDisable(); break;
        case Hook::OnDestroy: component.OnDestroy(); break;
        case Hook::Pause: component.OnApplicationPause(flag); break;
        case Hook::Focus: component.OnApplicationFocus(flag); break;
        case Hook::Quit: component.OnApplicationQuit(); break;
        }
    } catch (...) {
        // The component may have freed itself inside the hook; its memory anchor tells.
        const std::string objectName =
            anchor.storage != nullptr ? component.gameObject().name() : std::string("(freed)");
        LogException(type.Name(), objectName, DescribeCurrentException(), HookName(hook));
    }
}

// The m_awake test keeps OnEnable from firing on a component whose Awake has not been called yet,
// even when its object is active and its own switch is on.
bool SceneOps::ShouldBeEnabled(const Component& component)
{
    return component.m_awake && component.m_enabled && !component.IsDestroyed() &&
           component.m_gameObject->ActiveInHierarchy();
}

// m_enableFired remembers which of the two hooks went last, so OnEnable and OnDisable alternate
// and a refresh that finds nothing changed does nothing. Callers can therefore refresh the same
// component more than once.
void SceneOps::Refresh(Component& component)
{
    const bool wanted = ShouldBeEnabled(component);
    if (wanted == component.m_enableFired)
        return;
    // Recorded before the hook runs: if the hook causes another Refresh of this component, that
    // one compares against the new state and does not fire the same hook again.
    component.m_enableFired = wanted;
    Call(component, wanted ? Hook::OnEnable : Hook::OnDisable);
}

// Takes bare pointers, which are good only until the first hook runs. They are therefore sorted
// and turned into handles before any Awake. The order is execution order, then creation sequence:
// components with (order, sequence) of (0, 1), (-1, 3) and (0, 2) awake as 3, 1, 2.
void SceneOps::Awaken(std::vector<Component*> components)
{
    std::vector<Handle<Component>> ordered;
    std::stable_sort(components.begin(), components.end(), [](const Component* a, const Component* b) {
        if (a->ExecutionOrder() != b->ExecutionOrder())
            return a->ExecutionOrder() < b->ExecutionOrder();
        return a->m_sequence < b->m_sequence;
    });
    for (Component* component : components)
        ordered.emplace_back(component);
    RuntimeState& state = State();
    for (const Handle<Component>& handle : ordered) {
        Component* component = handle.Get();
        if (component == nullptr || component->m_awake)
            continue;
        // Cleared before the activity check. A component whose object went inactive while it was
        // queued stays unawakened here, and Activate would skip it later if the mark were still
        // set.
        component->m_awakeQueued = false;
        if (!component->m_gameObject->ActiveInHierarchy())
            continue;
        // Set before Awake is called, so that activating the same object from inside the hook does
        // not awaken the component a second time.
        component->m_awake = true;
        state.hookOrderStale = true;
        Call(*component, Hook::Awake);
        // Awake may have destroyed its own component, so the handle is asked again. A survivor
        // gets OnEnable if it is due and waits in pendingStarts until RunStarts picks it up.
        if (Component* alive = handle.Get()) {
            Refresh(*alive);
            state.pendingStarts.push_back(handle);
        }
    }
}

// Awakens what Attach and Activate queued while a batch was open. The queue is moved out first
// because Awake hooks may add to it, and components destroyed in the meantime drop out through
// their handles.
void SceneOps::CompleteBatch()
{
    RuntimeState& state = State();
    std::vector<Handle<Component>> queued = std::move(state.batchAwakes);
    state.batchAwakes.clear();
    std::vector<Component*> components;
    for (const Handle<Component>& handle : queued) {
        if (Component* component = handle.Get())
            components.push_back(component);
    }
    Awaken(std::move(components));
}

// Appends in pre-order without clearing the list, so several roots can be gathered into one. If A
// has children B and C, and B has child D, the result is A, B, D, C.
void SceneOps::CollectSubtree(GameObject& object, std::vector<GameObject*>& out)
{
    out.push_back(&object);
    for (const auto& child : object.m_children)
        CollectSubtree(*child, out);
}

// Relies on ActiveInHierarchy being up to date for the whole subtree before the call. Components
// on active members that were not awake yet are awakened now, or queued if a batch is open; then
// the live ones are refreshed.
void SceneOps::Activate(GameObject& object)
{
    RuntimeState& state = State();
    std::vector<GameObject*> objects;
    CollectSubtree(object, objects);
    std::vector<Component*> unawakened;
    std::vector<Handle<Component>> all;
    for (GameObject* member : objects) {
        if (!member->ActiveInHierarchy())
            continue;
        for (const auto& component : member->m_components) {
            if (component->IsDestroyed())
                continue;
            all.emplace_back(component.get());
            // The queued mark keeps a component from entering batchAwakes twice when its object is
            // activated again within the same batch.
            if (component->m_awake || component->m_awakeQueued)
                continue;
            if (state.batchDepth > 0) {
                component->m_awakeQueued = true;
                state.batchAwakes.emplace_back(component.get());
            } else {
                unawakened.push_back(component.get());
            }
        }
    }
    state.hookOrderStale = true;
    // Sorted while every handle is live: creation hooks may destroy what follows.
    std::stable_sort(all.begin(), all.end(), RunsBefore);
    Awaken(std::move(unawakened));
    // Components that Awaken has just handled were refreshed there, so this finds nothing to
    // change unless a hook altered something since. Queued ones are not awake yet and stay
    // untouched until the batch completes.
    for (const Handle<Component>& handle : all) {
        if (Component* component = handle.Get())
            Refresh(*component);
    }
}

// Collects inactive members too: the ones that have just lost their active state are those that
// need OnDisable, and Refresh sorts out which they are.
void SceneOps::Deactivate(GameObject& object)
{
    State().hookOrderStale = true;
    std::vector<GameObject*> objects;
    CollectSubtree(object, objects);
    std::vector<Handle<Component>> all;
    for (GameObject* member : objects) {
        for (const auto& component : member->m_components) {
            if (!component->IsDestroyed())
                all.emplace_back(component.get());
        }
    }
    std::stable_sort(all.begin(), all.end(), RunsBefore);
    for (const Handle<Component>& handle : all) {
        if (Component* component = handle.Get())
            Refresh(*component);
    }
    // Tasks are stopped in a second loop, after the OnDisable hooks have run. A hook may have
    // destroyed a component or activated its object again, so both are checked anew, and a
    // component that is active again keeps its tasks.
    for (const Handle<Component>& handle : all) {
        Component* component = handle.Get();
        if (component != nullptr && !component->m_gameObject->ActiveInHierarchy())
            StopCoroutinesOf(*component);
    }
}

// Walks scene roots first, then persistent ones, each in pre-order. With activeOnly, an inactive
// object is passed over together with everything below it, because its children are not put on the
// stack.
void SceneOps::CollectComponents(bool activeOnly, std::vector<Component*>& out)
{
    RuntimeState& state = State();
    std::vector<GameObject*> stack;
    for (auto* roots : {&state.sceneRoots, &state.persistentRoots}) {
        for (const auto& root : *roots) {
            stack.assign(1, root.get());
            while (!stack.empty()) {
                GameObject* object = stack.back();
                stack.pop_back();
                if (activeOnly && !object->m_active)
                    continue;
                for (const auto& component : object->m_components) {
                    if (!component->IsDestroyed())
                        out.push_back(component.get());
                }
                // Pushed in reverse, so that the stack hands the children back in their list
                // order.
                for (auto child = object->m_children.rbegin(); child != object->m_children.rend(); ++child)
                    stack.push_back(child->get());
            }
        }
    }
}

const std::vector<HookEntry>& SceneOps::HookOrder()
{
    RuntimeState& state = State();
    // A running pass iterates over this very list by reference, so it is returned as it is, even
    // when stale. The stale mark stays set, and the first call after the pass does the rebuild.
    if (!state.hookOrderStale || state.hookPasses > 0)
        return state.hookOrder;
    state.hookOrderStale = false;
    // Scene order is the walk's order; ranking by (execution order, place in the walk)
    // sorts without the scratch buffer a stable sort takes, and the lists keep their
    // storage from one rebuild to the next.
    auto& ranked = state.hookRanking;
    auto& stack = state.hookWalk;
    ranked.clear();
    std::size_t place = 0;
    for (auto* roots : {&state.sceneRoots, &state.persistentRoots}) {
        for (const auto& root : *roots) {
            stack.assign(1, root.get());
            while (!stack.empty()) {
                GameObject* object = stack.back();
                stack.pop_back();
                if (!object->m_active)
                    continue;
                for (const auto& component : object->m_components) {
                    // The place grows along the walk and is unique, so equal execution orders keep
                    // scene order. Components with orders 0, -5 and 0 at places 0, 1 and 2 run as
                    // places 1, 0, 2. Disabled components are included; the update pass filters
                    // them.
                    if (component->m_awake && !component->IsDestroyed())
                        ranked.push_back({component->ExecutionOrder(), place++, component.get()});
                }
                for (auto child = object->m_children.rbegin(); child != object->m_children.rend(); ++child)
                    stack.push_back(child->get());
            }
        }
    }
    std::sort(ranked.begin(), ranked.end(), [](const RankedComponent& a, const RankedComponent& b) {
        return a.order != b.order ? a.order < b.order : a.place < b.place;
    });
    state.hookOrder.clear();
    // Each entry shares the component's anchor, which stays readable even if the component is
    // freed while a pass still has the entry ahead of it.
    for (const RankedComponent& entry : ranked)
        state.hookOrder.push_back({entry.component, entry.component->m_anchor});
    return state.hookOrder;
}

// Recomputes the cached flag from the top down, because a child's value needs its parent's new
// one. Switching a parent on leaves a child inactive if its own m_active is false, and everything
// below that child as well. No hook runs from here.
void SceneOps::PropagateActive(GameObject& object)
{
    const bool parentActive = object.m_parent == nullptr || object.m_parent->m_activeInHierarchy;
    std::vector<GameObject*> stack{&object};
    object.m_activeInHierarchy = parentActive && object.m_active;
    while (!stack.empty()) {
        GameObject* member = stack.back();
        stack.pop_back();
        for (const auto& child : member->m_children) {
            child->m_activeInHierarchy = member->m_activeInHierarchy && child->m_active;
            stack.push_back(child.get());
        }
    }
}

// For a root, m_persistent must agree with the list that holds it; otherwise Detach searches the
// wrong list and throws.
std::vector<std::unique_ptr<GameObject>>& SceneOps::RootsOf(const GameObject& object)
{
    RuntimeState& state = State();
    return object.m_persistent ? state.persistentRoots : state.sceneRoots;
}

// Moves ownership from the parent, or from the root list, to the caller. Dropping the returned
// pointer frees the object with its subtree, so Destroy has to park it while DestroyImmediate can
// simply let it go.
std::unique_ptr<GameObject> SceneOps::Detach(GameObject& object)
{
    auto& siblings = object.m_parent != nullptr ? object.m_parent->m_children : RootsOf(object);
    const auto found = std::find_if(siblings.begin(), siblings.end(),
                                    [&object](const std::unique_ptr<GameObject>& o) { return o.get() == &object; });
    if (found == siblings.end())
        throw std::logic_error("scene object missing from its parent");
    std::unique_ptr<GameObject> owned = std::move(*found);
    siblings.erase(found);
    object.m_parent = nullptr;
    State().hookOrderStale = true;
    return owned;
}

// Marks the whole subtree but moves nothing between the two root lists; for a root, the caller has
// to keep list and flag in step.
void SceneOps::SetPersistent(GameObject& object, bool persistent)
{
    object.m_persistent = persistent;
    for (const auto& child : object.m_children)
        SetPersistent(*child, persistent);
}

// Removes the tag's entry along with its last object, so no empty list is left behind. The
// object's own m_tag is not changed.
void SceneOps::Untag(GameObject& object)
{
    if (object.m_tag.empty())
        return;
    RuntimeState& state = State();
    const auto tagged = state.tags.find(object.m_tag);
    if (tagged == state.tags.end())
        return;
    std::erase(tagged->second, &object);
    if (tagged->second.empty())
        state.tags.erase(tagged);
}

// Clears only the target, which hides the component from handles. The storage pointer stays set,
// and that is how the destroy hooks still find the component later.
void SceneOps::MarkDestroyed(Component& component)
{
    if (component.IsDestroyed())
        return;
    component.m_anchor->target = nullptr;
    State().hookOrderStale = true;
    StopCoroutinesOf(component);
}

void SceneOps::MarkDestroyed(GameObject& object)
{
    std::vector<GameObject*> objects;
    CollectSubtree(object, objects);
    // The objects are all marked before the first component is. Marking a component stops its
    // tasks, and unwinding those runs user code, which then already sees the whole subtree as
    // destroyed.
    for (GameObject* member : objects) {
        Untag(*member);
        member->m_anchor->target = nullptr;
    }
    for (GameObject* member : objects) {
        for (const auto& component : member->m_components)
            MarkDestroyed(*component);
    }
}

void SceneOps::RunDestroyHooks(Component& component)
{
    if (component.m_destroyHooksDone)
        return;
    // Set before either hook runs, so a second request, such as the flush at the end of the frame
    // after LoadScene has run the hooks, finds the work done.
    component.m_destroyHooksDone = true;
    // Copied up front because OnDisable may free the component. After that hook only these locals
    // may be read until the storage pointer has confirmed that the component is still there.
    const bool awake = component.m_awake;
    const std::shared_ptr<Anchor> anchor = component.m_anchor;
    if (component.m_enableFired) {
        component.m_enableFired = false;
        Call(component, Hook::OnDisable);
    }
    // A component that was not awakened gets no OnDestroy.
    if (awake && anchor->storage != nullptr)
        Call(component, Hook::OnDestroy);
}

// Merges the components of all the given subtrees into one list, so execution order counts across
// roots: a component of order -1 under the second root runs its hooks before one of order 0 under
// the first. Equal orders keep the order of the walk.
void SceneOps::RunDestroyHooks(const std::vector<GameObject*>& objects)
{
    std::vector<GameObject*> members;
    for (GameObject* object : objects)
        CollectSubtree(*object, members);
    struct Pending {
        int order;
        std::shared_ptr<Anchor> anchor;
    };
    std::vector<Pending> pending;
    for (GameObject* member : members) {
        for (const auto& component : member->m_components)
            pending.push_back({component->ExecutionOrder(), component->m_anchor});
    }
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.order < b.order; });
    // A hook may free what comes later (DestroyImmediate); the anchors tell.
    for (const Pending& entry : pending) {
        // The anchors come from m_components alone, so the object behind the storage pointer is a
        // Component and the downcast holds.
        if (entry.anchor->storage != nullptr)
            RunDestroyHooks(*static_cast<Component*>(entry.anchor->storage));
    }
}

// Runs the outstanding destroy hooks, then frees. Each pass first moves both lists out, so
// whatever the hooks destroy lands in the emptied lists and is taken by the next pass. The objects
// of a pass are freed when its local list goes out of scope.
void SceneOps::FlushDestroyed()
{
    RuntimeState& state = State();
    for (int pass = 0; pass < c_maximumDestroyPasses; ++pass) {
        if (state.destroyedObjects.empty() && state.objectsWithDestroyedComponents.empty())
            return;
        std::vector<std::unique_ptr<GameObject>> objects = std::move(state.destroyedObjects);
        state.destroyedObjects.clear();
        std::vector<Handle<GameObject>> holders = std::move(state.objectsWithDestroyedComponents);
        state.objectsWithDestroyedComponents.clear();

        for (const Handle<GameObject>& holder : holders) {
            // A holder that was itself destroyed is passed over, because its components get their
            // hooks along with the rest of its subtree.
            GameObject* object = holder.Get();
            if (object == nullptr)
                continue;
            // Anchors are gathered before any hook runs, since a hook may add or remove components
            // and so upset a loop over m_components.
            std::vector<std::shared_ptr<Anchor>> anchors;
            for (const auto& component : object->m_components) {
                if (component->IsDestroyed() && !component->m_destroyHooksDone)
                    anchors.push_back(component->m_anchor);
            }
            for (const auto& anchor : anchors) {
                if (anchor->storage != nullptr)
                    RunDestroyHooks(*static_cast<Component*>(anchor->storage));
            }
            // The hooks may have destroyed the holder, so it is looked up again. A component
            // destroyed by one of these hooks has not had its own hooks yet; it is kept here and
            // taken in the next pass.
            if (GameObject* still = holder.Get()) {
                std::erase_if(still->m_components, [](const std::unique_ptr<Component>& component) {
                    return component->IsDestroyed() && component->m_destroyHooksDone;
                });
            }
        }
        std::vector<GameObject*> roots;
        for (const auto& object : objects)
            roots.push_back(object.get());
        RunDestroyHooks(roots);
    }
    Console::Error("Destroy hooks kept destroying further objects; the rest is freed on a later frame");
}

// Ends the scene for good. Playing goes false first, so hooks and unwinding tasks can tell from
// IsPlaying that this is a shutdown. The passes repeat because destroy hooks may create new roots,
// up to the limit on passes.
void SceneOps::DestroyEverything(RuntimeState& state)
{
    state.playing = false;
    // Works on a copy of the list, because unwinding a task may start others and make the original
    // grow.
    for (const auto& entry : std::vector(state.coroutines))
        StopEntry(entry);
    for (int pass = 0; pass < c_maximumDestroyPasses; ++pass) {
        if (state.sceneRoots.empty() && state.persistentRoots.empty() && state.destroyedObjects.empty() &&
            state.objectsWithDestroyedComponents.empty())
            break;
        // Destroy takes each root out of the list it is in, so the roots are copied before the
        // first one goes.
        std::vector<GameObject*> roots;
        for (auto* list : {&state.sceneRoots, &state.persistentRoots}) {
            for (const auto& root : *list)
                roots.push_back(root.get());
        }
        for (GameObject* root : roots)
            Engine::Destroy(*root);
        FlushDestroyed();
    }
    // Catches the tasks that destroy hooks started after the first sweep.
    for (const auto& entry : std::vector(state.coroutines))
        StopEntry(entry);
    state.coroutines.clear();
    state.invokes.clear();
    state.pendingStarts.clear();
    state.batchAwakes.clear();
    state.hookOrder.clear();
}

void SceneOps::StopCoroutinesOf(const Component& component)
{
    // Unwinding a stopped task may start or stop others: index, and hold each entry.
    const auto& coroutines = State().coroutines;
    for (std::size_t i = 0; i < coroutines.size(); ++i) {
        const std::shared_ptr<CoroutineEntry> entry = coroutines[i];
        // Compares addresses and does not ask the owner handle: MarkDestroyed clears the
        // component's target before it comes here, so the handle would already be empty.
        if (entry->ownerIdentity == &component)
            StopEntry(entry);
    }
}

// Marks the entry ended before anything is unwound, so stopping it again returns at once. A task
// that is running cannot lose its frame yet; ResumeEntry or ResumeTasks sees stopRequested when
// control comes back and destroys it then. The entry itself stays in the list until ResumeTasks
// sweeps it.
void SceneOps::StopEntry(const std::shared_ptr<CoroutineEntry>& entry)
{
    if (entry->ended)
        return;
    entry->ended = true;
    if (entry->running)
        entry->stopRequested = true;
    else
        DestroyFrame(*entry);
}

void SceneOps::DestroyFrame(CoroutineEntry& entry)
{
    entry.ended = true;
    // Moving the task out first keeps a scope that stops this task again while it unwinds
    // from destroying the frame twice.
    Task finished = std::move(entry.root);
}

void SceneOps::ResumeEntry(const std::shared_ptr<CoroutineEntry>& entry)
{
    if (entry->ended)
        return;
    // Tasks awaiting tasks form a chain, and the innermost one holds the wait. If A awaits B and B
    // awaits C, it is C that gets resumed.
    Task::Frame leaf = FrameOf(entry->root);
    while (leaf.promise().m_child)
        leaf = leaf.promise().m_child;
    // The wait is over, so it is reset before the body runs on; the condition is released along
    // with whatever it captured.
    leaf.promise().m_wait = WaitKind::None;
    leaf.promise().m_until = {};
    {
        const RunningTask running(*entry);
        leaf.resume();
    }
    if (entry->stopRequested) {
        DestroyFrame(*entry);
        return;
    }
    const Task::Frame root = FrameOf(entry->root);
    if (!root.done())
        return;
    // Marked as ended before the frame is given up, so that a stop arriving while it is torn down
    // has no effect. The local keeps the frame alive until its exception has been read and logged.
    entry->ended = true;
    Task finished = std::move(entry->root);
    if (std::exception_ptr error = root.promise().m_exception) {
        // The owner may be gone by now; the failure is then logged under "Task" with no object
        // name.
        Component* owner = entry->owner.Get();
        try {
            std::rethrow_exception(error);
        } catch (...) {
            LogException(owner != nullptr ? owner->TypeName() : std::string_view("Task"),
                         owner != nullptr ? std::string_view(owner->gameObject().name()) : std::string_view(),
                         DescribeCurrentException(), "coroutine");
        }
    }
}

bool SceneOps::IsReady(const Task::promise_type& leaf, bool endOfFrame)
{
    // The pass at the end of the frame skips the frame check below, so a task that began this wait
    // earlier in the frame is resumed in the same one.
    if (endOfFrame)
        return leaf.m_wait == WaitKind::EndOfFrame;
    const RuntimeState& state = State();
    // A task does not go on in the frame in which it suspended, even if its time has already come:
    // suspended in frame 10, it is looked at again from frame 11 on. This also keeps a condition
    // from being asked in that frame.
    if (state.frameCount <= leaf.m_suspendFrame)
        return false;
    switch (leaf.m_wait) {
    case WaitKind::NextFrame: return true;
    // This wait follows scaled time and so stretches with timeScale; the next one follows the
    // clock alone.
    case WaitKind::Seconds: return state.time >= leaf.m_resumeAt;
    case WaitKind::SecondsRealtime: return state.unscaledTime >= leaf.m_resumeAt;
    case WaitKind::Until: return leaf.m_until && leaf.m_until();
    case WaitKind::None:
    case WaitKind::EndOfFrame: return false;
    }
    return false;
}

// Called twice in a frame: with false after the delayed calls, and with true once rendering is
// done. The two passes between them cover the different kinds of wait.
void SceneOps::ResumeTasks(bool endOfFrame)
{
    RuntimeState& state = State();
    // Tasks started while these run wait for the next pass. Entries are only erased below.
    const std::size_t count = state.coroutines.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied out of the list, because a task started meanwhile may make the vector move its
        // elements.
        const std::shared_ptr<CoroutineEntry> entry = state.coroutines[i];
        if (entry->ended)
            continue;
        Task::Frame leaf = FrameOf(entry->root);
        while (leaf.promise().m_child)
            leaf = leaf.promise().m_child;
        bool ready = false;
        bool failed = false;
        {
            // A condition may destroy or deactivate the task's owner, stop the task or load
            // a scene: the frame (and the condition in it) must outlive the call.
            const RunningTask running(*entry);
            try {
                ready = IsReady(leaf.promise(), endOfFrame);
            } catch (...) {
                failed = true;
                Component* owner = entry->owner.Get();
                LogException(owner != nullptr ? owner->TypeName() : std::string_view("Task"),
                             owner != nullptr ? std::string_view(owner->gameObject().name()) : std::string_view(),
                             DescribeCurrentException(), "WaitUntil");
            }
        }
        // The condition stopped its own task. StopEntry could only ask for that while the
        // condition was running, so the frame is destroyed here.
        if (entry->stopRequested) {
            DestroyFrame(*entry);
            continue;
        }
        // A condition that throws ends its task, so the same error is not logged again on each
        // following frame.
        if (failed)
            StopEntry(entry);
        else if (ready)
            ResumeEntry(entry);
    }
    std::erase_if(state.coroutines, [](const std::shared_ptr<CoroutineEntry>& entry) { return entry->ended; });
}

void SceneOps::RunInvokes()
{
    RuntimeState& state = State();
    std::erase_if(state.invokes, [](const InvokeEntry& entry) { return !entry.owner; });
    // Due calls stay in the list until each one runs, so an earlier call can still cancel
    // them (and IsInvoking sees them); calls made from here on wait for the next frame.
    const std::uint64_t lastDue = state.lastInvokeSequence;
    // Looks for the earliest due call from scratch in each round, because the method just called
    // may have added or cancelled entries. The strict comparison keeps list order among equals: at
    // time 5, calls due at 4, 3 and 4 run as the second, the first, the third.
    while (true) {
        auto next = state.invokes.end();
        for (auto it = state.invokes.begin(); it != state.invokes.end(); ++it) {
            if (it->sequence > lastDue || it->due > state.time || !it->owner)
                continue;
            if (next == state.invokes.end() || it->due < next->due)
                next = it;
        }
        if (next == state.invokes.end())
            return;
        // Taken out of the list before the call, so the method can invoke itself again or cancel
        // others without disturbing this entry. The owner was checked just above and nothing has
        // run since, so the component is live.
        const InvokeEntry entry = std::move(*next);
        state.invokes.erase(next);
        Component* component = entry.owner.Get();
        const MethodBinding* binding = component->GetType().FindMethod(entry.method);
        if (binding == nullptr)
            continue;
        // Both names are fetched before the call, because the method may free its component and
        // the log line would then have nothing to read.
        const std::string_view typeName = component->TypeName();
        const std::string objectName = component->gameObject().name();
        try {
            binding->call(*component, ArgumentValue{});
        } catch (...) {
            LogException(typeName, objectName, DescribeCurrentException(), "Invoke " + entry.method);
        }
    }
}

void SceneOps::DeliverQueue(RuntimeState& state)
{
    {
        // The lock covers only the swap. Handlers run without it, so they may call Post or a
        // Notify function themselves; what they queue waits for the next DeliverQueue.
        std::lock_guard lock(state.queueMutex);
        state.delivering.swap(state.queue);
    }
    for (QueuedMessage& message : state.delivering) {
        using Kind = QueuedMessage::Kind;
        if (message.kind == Kind::Post) {
            Guarded("Runtime", "Post", message.post);
            continue;
        }
        const Hook hook = message.kind == Kind::Pause   ? Hook::Pause
                          : message.kind == Kind::Focus ? Hook::Focus
                                                        : Hook::Quit;
        // Components hear of the change through their hooks before the subscribers of the matching
        // event do.
        RunApplicationHook(hook, message.flag);
        // Each subscriber on its own: one that throws must not silence the others.
        const auto logError = [&message] {
            const char* what = message.kind == Kind::Pause   ? "PauseEvent"
                               : message.kind == Kind::Focus ? "FocusEvent"
                                                             : "QuitEvent";
            LogException("Runtime", "", DescribeCurrentException(), what);
        };
        if (message.kind == Kind::Pause)
            state.pause.RaiseGuarded(logError, message.flag);
        else if (message.kind == Kind::Focus)
            state.focus.RaiseGuarded(logError, message.flag);
        else
            state.quit.RaiseGuarded(logError);
    }
    state.delivering.clear();
}

// Fills in the owner, type and sequence before any hook can run. On an inactive object the
// component just waits for Activate; in an open batch it is queued for CompleteBatch; otherwise
// Awake runs before this returns.
void SceneOps::Attach(GameObject& object, std::unique_ptr<Component> component, const ComponentType& type)
{
    RuntimeState& state = State();
    Component& added = *component;
    added.m_gameObject = &object;
    added.m_type = &type;
    added.m_sequence = ++state.nextSequence;
    object.m_components.push_back(std::move(component));
    if (!object.ActiveInHierarchy())
        return;
    if (state.batchDepth > 0) {
        added.m_awakeQueued = true;
        state.batchAwakes.emplace_back(&added);
        return;
    }
    Awaken({&added});
}

void SceneOps::RunStarts()
{
    RuntimeState& state = State();
    // Two lists that swap keep their storage: a disabled component waiting for its Start
    // costs no allocation per frame.
    std::vector<Handle<Component>>& pending = state.startsRunning;
    // The running list was left empty last time, so after the swap pendingStarts is empty as well.
    // A component awakened by a Start hook lands there and gets its own Start in a later frame.
    pending.swap(state.pendingStarts);
    std::erase_if(pending, [](const Handle<Component>& handle) { return !handle; });
    // Creation sequences are unique, so this order is total.
    std::sort(pending.begin(), pending.end(), [](const Handle<Component>& a, const Handle<Component>& b) {
        if (a->ExecutionOrder() != b->ExecutionOrder())
            return a->ExecutionOrder() < b->ExecutionOrder();
        return a->m_sequence < b->m_sequence;
    });
    for (const Handle<Component>& handle : pending) {
        Component* component = handle.Get();
        if (component == nullptr || component->m_started)
            continue;
        // A disabled component keeps its Start until it is enabled.
        if (!ShouldBeEnabled(*component)) {
            state.pendingStarts.push_back(handle);
            continue;
        }
        // Set before the call, so a Start that throws is not repeated, and the component takes
        // part in the Update that follows in the same frame.
        component->m_started = true;
        Call(*component, Hook::Start);
    }
    pending.clear();
}

void SceneOps::RunUpdateHook(Hook hook)
{
    RuntimeState& state = State();
    // The order is fetched before the pass is counted. The other way round, HookOrder would see a
    // pass in progress and hand back the stale list.
    const std::vector<HookEntry>& order = HookOrder();
    const HookPass pass(state);
    for (const HookEntry& entry : order) {
        // Refresh keeps m_enableFired equal to "enabled on an active object" after every
        // change, so the check stays on the component and never reaches its object.
        Component* component = entry.Live();
        // FixedUpdate runs ahead of RunStarts within a frame, so because of m_started it reaches a
        // component at the earliest in the frame after its Start.
        if (component != nullptr && component->m_started && component->m_enableFired)
            CallHeld(*component, *entry.anchor, hook, false);
    }
}

// Unlike the update pass, this does not look at m_started or m_enableFired: a disabled component,
// or one still waiting for its Start, is told as well, as long as it is awake and its object is
// active.
void SceneOps::RunApplicationHook(Hook hook, bool flag)
{
    RuntimeState& state = State();
    const std::vector<HookEntry>& order = HookOrder();
    const HookPass pass(state);
    for (const HookEntry& entry : order) {
        if (Component* component = entry.Live())
            CallHeld(*component, *entry.anchor, hook, flag);
    }
}

} // namespace detail

using detail::SceneOps;

Runtime::Runtime(std::shared_ptr<Clock> clock)
    : m_state(std::make_unique<detail::RuntimeState>()), m_previous(s_current)
{
    m_state->clock = clock ? std::move(clock) : std::make_shared<SteadyClock>();
    // The first Step measures its delta from here, so the time between construction and the first
    // frame counts towards that frame.
    m_state->startReal = m_state->clock->Now();
    m_state->lastReal = m_state->startReal;
    s_current = this;
}

Runtime::~Runtime()
{
    Runtime* const outer = s_current;
    // Destroy hooks reach their scene through the current runtime, so this one has to be current
    // while it goes down. Afterwards a different runtime that was current is put back; if it was
    // this one, the runtime it had replaced returns.
    s_current = this;
    SceneOps::DestroyEverything(*m_state);
    s_current = outer == this ? m_previous : outer;
}

Runtime* Runtime::Current() noexcept
{
    return s_current;
}

Runtime& Runtime::Instance()
{
    if (s_current == nullptr)
        throw std::logic_error("no Engine::Runtime is running");
    return *s_current;
}

void Runtime::Step()
{
    detail::RuntimeState& s = *m_state;
    // The scene functions work on the current runtime, so stepping another one would mix the two
    // states.
    if (s_current != this)
        throw std::logic_error("Runtime::Step on a runtime that is not the current one");
    if (s.inFrame)
        throw std::logic_error("Runtime::Step called from inside a frame");
    // Resets the flag in its destructor, so a frame left by an exception does not block the next
    // Step.
    struct FrameScope {
        detail::RuntimeState& state;
        explicit FrameScope(detail::RuntimeState& s) : state(s) { state.inFrame = true; }
        ~FrameScope() { state.inFrame = false; }
    } frame(s);

    const double now = s.clock->Now();
    // A clock that steps back gives a delta of zero, so game time does not run backwards.
    s.unscaledDeltaTime = static_cast<float>(std::max(0.0, now - s.lastReal));
    s.lastReal = now;
    s.deltaTime = s.unscaledDeltaTime * s.timeScale;
    s.time += s.deltaTime;
    // Taken from the start time and not summed up, so rounding errors do not build up over a long
    // session.
    s.unscaledTime = now - s.startReal;
    ++s.frameCount;

    // 1. What was queued before this frame, then input sampling, then what sampling queued
    // (a window event turned into a pause, a quit request), so nothing waits a frame.
    SceneOps::DeliverQueue(s);
    s.frameStart.Raise();
    SceneOps::DeliverQueue(s);

    // 2. Fixed steps.
    s.fixedAccumulator += std::min(static_cast<double>(s.deltaTime), c_maximumFixedCatchUp);
    // With an empty accumulator, a fixedDeltaTime of 0.02 and a delta of 0.05, two steps run and
    // about 0.01 is carried over. A delta of 1 is cut to a third of a second, which gives 16
    // steps. fixedDeltaTime must be above zero, or the loop would not end.
    while (s.fixedAccumulator >= s.fixedDeltaTime) {
        s.fixedAccumulator -= s.fixedDeltaTime;
        s.inFixedStep = true;
        SceneOps::RunUpdateHook(detail::Hook::FixedUpdate);
        s.inFixedStep = false;
    }

    // 3. Pending Starts (execution order, then creation order), then Update.
    SceneOps::RunStarts();
    SceneOps::RunUpdateHook(detail::Hook::Update);

    // 4. Delayed calls, then tasks.
    SceneOps::RunInvokes();
    SceneOps::ResumeTasks(false);

    // 5. Animation.
    s.animation.Raise();

    // 6. LateUpdate.
    SceneOps::RunUpdateHook(detail::Hook::LateUpdate);

    // 7. Render, end-of-frame tasks, frees.
    s.render.Raise();
    SceneOps::ResumeTasks(true);
    // Comes last, so the memory of an object given to Destroy earlier in the frame lasts through
    // rendering and the end-of-frame tasks.
    SceneOps::FlushDestroyed();
}

// Replaces the scene roots and leaves the persistent ones alone. The roots are copied first
// because Destroy removes each from the list.
void Runtime::LoadScene(const std::function<void()>& build)
{
    std::vector<GameObject*> roots;
    for (const auto& root : m_state->sceneRoots)
        roots.push_back(root.get());
    for (GameObject* root : roots)
        Engine::Destroy(*root);
    // The old scene is torn down before the next one is built: its disable and destroy
    // hooks run now, in execution order. Its memory goes at the end of the frame as usual,
    // because the caller may well be one of its hooks or tasks.
    SceneOps::RunDestroyHooks(roots);
    SceneBatch batch;
    build();
}

// Touches nothing but the locked queue, so a message may come from another thread while the
// runtime exists. One posted by a frame start handler still runs in that frame; one posted after
// the second delivery waits for the next Step.
void Runtime::Post(std::function<void()> message)
{
    std::lock_guard lock(m_state->queueMutex);
    m_state->queue.push_back({detail::QueuedMessage::Kind::Post, std::move(message), false});
}

void Runtime::NotifyPause(bool paused)
{
    std::lock_guard lock(m_state->queueMutex);
    m_state->queue.push_back({detail::QueuedMessage::Kind::Pause, {}, paused});
}

void Runtime::NotifyFocus(bool focused)
{
    std::lock_guard lock(m_state->queueMutex);
    m_state->queue.push_back({detail::QueuedMessage::Kind::Focus, {}, focused});
}

void Runtime::NotifyQuit()
{
    std::lock_guard lock(m_state->queueMutex);
    m_state->queue.push_back({detail::QueuedMessage::Kind::Quit, {}, false});
}

Event<bool>& Runtime::PauseEvent() noexcept { return m_state->pause; }
Event<bool>& Runtime::FocusEvent() noexcept { return m_state->focus; }
Event<>& Runtime::QuitEvent() noexcept { return m_state->quit; }

namespace {
// The stage name is kept as a view, so it must outlive the handler; the callers below pass
// literals. The wrapper catches what the handler throws, so the other handlers and the rest of the
// frame still run.
std::function<void()> GuardHandler(std::string_view stage, std::function<void()> handler)
{
    return [stage, handler = std::move(handler)] { Guarded("Runtime", stage, handler); };
}
} // namespace

EventToken Runtime::AddFrameStartHandler(std::function<void()> handler)
{
    return m_state->frameStart.Add(GuardHandler("FrameStart", std::move(handler)));
}
void Runtime::RemoveFrameStartHandler(EventToken token) { m_state->frameStart.Remove(token); }

EventToken Runtime::AddAnimationHandler(std::function<void()> handler)
{
    return m_state->animation.Add(GuardHandler("Animation", std::move(handler)));
}
void Runtime::RemoveAnimationHandler(EventToken token) { m_state->animation.Remove(token); }

EventToken Runtime::AddRenderHandler(std::function<void()> handler)
{
    return m_state->render.Add(GuardHandler("Render", std::move(handler)));
}
void Runtime::RemoveRenderHandler(EventToken token) { m_state->render.Remove(token); }

// Answers false when there is no runtime, where Instance would throw.
bool Runtime::IsPlaying() noexcept
{
    return s_current != nullptr && s_current->m_state->playing;
}

void Runtime::SetPlaying(bool playing) noexcept
{
    m_state->playing = playing;
}

Clock& Runtime::GetClock() const noexcept
{
    return *m_state->clock;
}

void Destroy(GameObject& object)
{
    if (object.IsDestroyed())
        return;
    // Detached before it is marked, so code unwound by MarkDestroyed no longer finds the object
    // among its former siblings. The pointer then waits in destroyedObjects for its hooks and its
    // release.
    std::unique_ptr<GameObject> owned = SceneOps::Detach(object);
    SceneOps::MarkDestroyed(object);
    SceneOps::State().destroyedObjects.push_back(std::move(owned));
}

void Destroy(Component& component)
{
    if (component.IsDestroyed())
        return;
    SceneOps::MarkDestroyed(component);
    // The component stays in its object's list, marked as destroyed; noting the holder is what
    // lets FlushDestroyed find it, run its hooks and erase it.
    SceneOps::State().objectsWithDestroyedComponents.emplace_back(&component.gameObject());
}

void DestroyImmediate(GameObject& object)
{
    if (object.IsDestroyed())
        return;
    std::unique_ptr<GameObject> owned = SceneOps::Detach(object);
    SceneOps::MarkDestroyed(object);
    // The subtree is freed when the local owner goes out of scope on return, so the caller's
    // reference must not be used after that.
    SceneOps::RunDestroyHooks({owned.get()});
}

void DestroyImmediate(Component& component)
{
    if (component.IsDestroyed())
        return;
    SceneOps::MarkDestroyed(component);
    // Both anchors are copied before the hooks run. A hook may free the component or its whole
    // object, and then neither reference may be touched and there is nothing left to erase.
    const std::shared_ptr<detail::Anchor> anchor = SceneOps::AnchorOf(component);
    GameObject& object = component.gameObject();
    const std::shared_ptr<detail::Anchor> objectAnchor = SceneOps::AnchorOf(object);
    SceneOps::RunDestroyHooks(component);
    if (anchor->storage == nullptr || objectAnchor->storage == nullptr)
        return;
    SceneOps::Erase(object, component);
}

} // namespace Engine
