// Callbacks that destroy what called them: nothing may read freed memory, whatever a
// task's condition or an event listener destroys. Run under AddressSanitizer.

#include "EngineTestSupport.h"

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Task.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace EngineTests {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds nothing to a plain component; it is there to own the task, so that a test can end the task
// through its owner.
class Host : public Engine::Component {
    ENGINE_COMPONENT(Host, "Tests.Host")
};

// Notes its release when the scope it lives in ends, however it ends.
struct Scope {
    ~Scope() { Note("released"); }
};

// The journal tells the two endings apart: "resumed" then "released" when the wait completes,
// "released" alone when the task is destroyed while waiting.
Engine::Task WaitFor(std::function<bool()> condition)
{
    Scope scope;
    co_await Engine::WaitUntil(std::move(condition));
    Note("resumed");
}

struct ConditionCase {
    const char* name;
    std::function<void(Engine::Runtime&, Host&, const Engine::CoroutineHandle&)> act;
};

using CallbackSafetyTest = EngineTest;

TEST_F(CallbackSafetyTest, ConditionThatEndsItsOwnTaskFinishesBeforeTheTaskGoes)
{
    const ConditionCase cases[] = {
        {"destroys its object at once", [](Engine::Runtime&, Host& owner, const Engine::CoroutineHandle&) {
             Engine::DestroyImmediate(owner.gameObject());
         }},
        {"destroys its object", [](Engine::Runtime&, Host& owner, const Engine::CoroutineHandle&) {
             Engine::Destroy(owner.gameObject());
         }},
        {"destroys its component", [](Engine::Runtime&, Host& owner, const Engine::CoroutineHandle&) {
             Engine::Destroy(owner);
         }},
        {"deactivates its object", [](Engine::Runtime&, Host& owner, const Engine::CoroutineHandle&) {
             owner.gameObject().SetActive(false);
         }},
        {"stops its task", [](Engine::Runtime&, Host&, const Engine::CoroutineHandle& handle) { handle.Stop(); }},
        {"stops every task of its owner", [](Engine::Runtime&, Host& owner, const Engine::CoroutineHandle&) {
             owner.StopAllCoroutines();
         }},
        {"loads a scene", [](Engine::Runtime& runtime, Host&, const Engine::CoroutineHandle&) {
             runtime.LoadScene([] { Engine::GameObject::Create("next"); });
         }},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The old runtime is let go first, so that two never exist at once. The journal is cleared
        // only after that, which drops anything noted while it was torn down.
        m_runtime = nullptr;
        m_clock = std::make_shared<Engine::VirtualClock>();
        m_runtime = std::make_unique<Engine::Runtime>(m_clock);
        Engine::Runtime& runtime = *m_runtime;
        Journal().clear();
        Host& owner = Engine::GameObject::Create("owner").AddComponent<Host>();
        // Captured by reference, since the condition has to be built before StartCoroutine can
        // return the handle it will use.
        Engine::CoroutineHandle handle;
        // The condition reads its own state after the act, as real conditions do.
        std::string verdict = "yes";
        // The act and the verdict are copies held by the closure itself. If the act freed the
        // closure, the comparison after it would read freed memory.
        handle = owner.StartCoroutine(WaitFor([&runtime, &owner, &handle, act = c.act, verdict] {
            act(runtime, owner, handle);
            return verdict == "yes";
        }));
        Frame();
        // The condition answers true in this frame, yet the task must end without resuming, so its
        // release is the only entry.
        EXPECT_THAT(Journal(), ElementsAre("released"));
        EXPECT_FALSE(handle.IsRunning());
        // A second frame catches a task that was only delayed and would resume late.
        Frame();
        EXPECT_THAT(Entries("resumed"), IsEmpty());
    }
}

// Listens to an event with a callback bound to itself.
class Listener : public Engine::Component {
    ENGINE_COMPONENT(Listener, "Tests.Listener")

public:
    template <typename... Args>
    void Listen(Engine::Event<Args...>& event)
    {
        // The callback reads the component's name and word, so calling it after the component is
        // gone would touch freed memory.
        event.Add(*this, [this](Args...) { Note(gameObject().name() + " heard " + m_word); });
    }

    // Lives inside the component, so destroying the component's object frees the event as well.
    Engine::Event<> m_own;

private:
    std::string m_word = "it";
};

TEST_F(CallbackSafetyTest, RaiseSkipsListenersWhoseOwnerAnEarlierListenerFreed)
{
    Engine::Event<int> event;
    Listener& first = Engine::GameObject::Create("first").AddComponent<Listener>();
    Listener& victim = Engine::GameObject::Create("victim").AddComponent<Listener>();
    Engine::GameObject& bound = Engine::GameObject::Create("bound");
    first.Listen(event);
    // The handle turns false once the listener is gone, which makes this callback harmless on the
    // second raise.
    event.Add([victim = Engine::Handle<Listener>(victim)](int) {
        if (victim)
            Engine::DestroyImmediate(victim->gameObject());
    });
    // Added after the callback that destroys it, so its turn comes when it is already gone.
    victim.Listen(event);
    event.Add(bound, [](int) { Note("bound object heard it"); });
    event.Add([bound = Engine::Handle<Engine::GameObject>(bound)](int) {
        if (bound)
            Engine::Destroy(*bound);
    });
    // Shares its owner with the earlier callback but comes after the one that destroys it. That
    // owner goes through Destroy, not DestroyImmediate, and must still be skipped within the same
    // raise.
    event.Add(bound, [](int) { Note("bound object heard it twice"); });
    event.Add([](int) { Note("free callback heard it"); });

    event.Raise(1);
    EXPECT_THAT(Journal(), ElementsAre("first heard it", "bound object heard it", "free callback heard it"));
    Journal().clear();
    // Both owners are gone by now, so only the first listener and the callback without an owner
    // are left.
    event.Raise(2);
    EXPECT_THAT(Journal(), ElementsAre("first heard it", "free callback heard it"));
}

TEST_F(CallbackSafetyTest, RaiseGoesOnWhenAListenerFreesTheEventItself)
{
    Listener& owner = Engine::GameObject::Create("owner").AddComponent<Listener>();
    Listener& other = Engine::GameObject::Create("other").AddComponent<Listener>();
    // Added first, so the event is freed while Raise still has the other listener to call.
    owner.m_own.Add([&owner] { Engine::DestroyImmediate(owner.gameObject()); });
    other.Listen(owner.m_own);
    owner.m_own.Raise();
    // From here on the owner reference dangles, so the check reads only the journal.
    EXPECT_THAT(Journal(), ElementsAre("other heard it"));
}

} // namespace
} // namespace EngineTests
