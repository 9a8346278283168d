/*
 * Exercises calling component methods by their registered names, at once through SendMessage and
 * later through Invoke, and looking up types, methods and fields in the registry. The components
 * offer their members in BindMembers and write a line to the shared journal when called, so the
 * tests compare what the journal holds and in which order. Delayed calls fall due as Frame
 * advances the time. The journal keeps growing until it is cleared, so a test clears it before the
 * steps whose entries it compares, or counts the earlier entries in.
 */
#include "EngineTestSupport.h"

#include "engine/core/Console.h"
#include "engine/core/MethodRegistry.h"

#include <gmock/gmock.h>

#include <functional>
#include <optional>
#include <string>

namespace EngineTests {
namespace {

using ::testing::ElementsAre;

class Receiver : public Engine::Component {
    ENGINE_COMPONENT(Receiver, "Tests.Receiver")

public:
    static void BindMembers(Engine::TypeBinder<Receiver>& binder)
    {
        // The bound methods are private. Their addresses can be taken here because this function
        // is a member of the same class, so they can be called by name while staying closed to
        // direct calls.
        binder.Method("Ping", &Receiver::Ping);
        binder.Method("SetCount", &Receiver::SetCount);
        binder.Method("SetRatio", &Receiver::SetRatio);
        binder.Method("SetFlag", &Receiver::SetFlag);
        binder.Method("SetLabel", &Receiver::SetLabel);
        binder.Field("m_count", &Receiver::m_count);
        binder.Field("m_label", &Receiver::m_label);
    }

    int m_count = 0;
    std::string m_label;

private:
    // The object's name goes into the entry because several receivers may write to the same
    // journal.
    void Ping() { Note(gameObject().name() + ".Ping"); }
    void SetCount(int count) { Note("count=" + std::to_string(count)); }
    // std::to_string prints a float with six decimals, so 0.5 is noted as "ratio=0.500000".
    void SetRatio(float ratio) { Note("ratio=" + std::to_string(ratio)); }
    void SetFlag(bool flag) { Note(flag ? "flag=true" : "flag=false"); }
    void SetLabel(const std::string& label) { Note("label=" + label); }
};

class Echo : public Engine::Component {
    ENGINE_COMPONENT(Echo, "Tests.Echo")

public:
    static void BindMembers(Engine::TypeBinder<Echo>& binder) { binder.Method("Ping", &Echo::Ping); }

private:
    // The text differs from Receiver's entry for the same method name, so a journal shows which
    // component on an object was called.
    void Ping() { Note("echo.Ping"); }
};

// Its delayed call acts on another component's delayed call, due in the same frame.
class Canceller : public Engine::Component {
    ENGINE_COMPONENT(Canceller, "Tests.Canceller")

public:
    static void BindMembers(Engine::TypeBinder<Canceller>& binder) { binder.Method("Fire", &Canceller::Fire); }

    // Runs after the Fire entry has been written, so its effects come later in the journal. Left
    // empty, Fire just notes itself.
    std::function<void()> onFire;

private:
    void Fire()
    {
        Note(gameObject().name() + ".Fire");
        if (onFire)
            onFire();
    }
};

using MethodRegistryTest = EngineTest;

// An empty argument means that none is passed, which is not the same as passing an empty string.
// An empty note means that no method may have run.
struct MessageCase {
    const char* method;
    std::optional<const char*> argument;
    bool delivered;
    std::optional<const char*> note;
};

TEST_F(MethodRegistryTest, SendMessageConvertsTheArgumentToTheParameter)
{
    Engine::GameObject& object = Engine::GameObject::Create("target");
    object.AddComponent<Receiver>();
    // The whole text has to convert: "4x" starts with a digit and is still refused for an int. A
    // missing argument fails for an int but becomes an empty string for SetLabel, while Ping takes
    // no parameter and drops the "ignored" it is given.
    const MessageCase cases[] = {
        {"Ping", std::nullopt, true, "target.Ping"},
        {"Ping", "ignored", true, "target.Ping"},
        {"SetCount", "42", true, "count=42"},
        {"SetCount", "-7", true, "count=-7"},
        {"SetCount", "4x", false, std::nullopt},
        {"SetCount", std::nullopt, false, std::nullopt},
        {"SetRatio", "0.5", true, "ratio=0.500000"},
        {"SetFlag", "True", true, "flag=true"},
        {"SetFlag", "yes", false, std::nullopt},
        {"SetLabel", "hello world", true, "label=hello world"},
        {"SetLabel", std::nullopt, true, "label="},
        {"Missing", std::nullopt, false, std::nullopt},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.argument.value_or("(none)"));
        // One receiver serves the whole table, so entries of the case before must go first.
        Journal().clear();
        Engine::ConsoleCapture console;
        // Changes the element type while keeping "no argument" distinct from an argument.
        const auto argument = c.argument ? std::optional<std::string_view>(*c.argument) : std::nullopt;
        EXPECT_EQ(object.SendMessage(c.method, argument), c.delivered);
        if (c.note)
            EXPECT_THAT(Journal(), ElementsAre(*c.note));
        else
            EXPECT_TRUE(Journal().empty());
        // A registered method whose argument does not convert is reported.
        const bool known = std::string(c.method) != "Missing";
        // SetCount with "4x" is known and undelivered, so one line is expected. "Missing" is
        // undelivered too but unknown, so it must stay silent, as must each delivered case.
        EXPECT_EQ(console.Lines().size(), known && !c.delivered ? 1u : 0u);
    }
}

TEST_F(MethodRegistryTest, MessageReachesEveryComponentOfAnActiveObject)
{
    Engine::GameObject& object = Engine::GameObject::Create("target");
    object.AddComponent<Receiver>();
    object.AddComponent<Echo>();
    Journal().clear();
    EXPECT_TRUE(object.SendMessage("Ping"));
    // The entries follow the order in which the components were added. One name reaches both
    // types, although they share no method declaration.
    EXPECT_THAT(Journal(), ElementsAre("target.Ping", "echo.Ping"));
    object.SetActive(false);
    EXPECT_FALSE(object.SendMessage("Ping"));
}

TEST_F(MethodRegistryTest, TypesAreFoundByFullNameWithTheirFields)
{
    Engine::GameObject::Create("seed").AddComponent<Receiver>();
    const Engine::ComponentType* type = Engine::MethodRegistry::FindType("Tests.Receiver");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->Name(), "Receiver");
    EXPECT_EQ(Engine::MethodRegistry::FindType("Tests.Nothing"), nullptr);
    EXPECT_EQ(type->FindMethod("Nothing"), nullptr);
    ASSERT_NE(type->FindMethod("SetCount"), nullptr);
    // The kind comes from the bound method's parameter, an int here.
    EXPECT_EQ(type->FindMethod("SetCount")->kind, Engine::ArgumentKind::Int);

    Engine::GameObject& object = Engine::GameObject::Create("loaded");
    // The component is added through the type description alone and comes back as the base class.
    // The last check fetches it by its real type to show that the setter wrote to the actual
    // member.
    Engine::Component* added = type->AddTo(object);
    ASSERT_NE(added, nullptr);
    const Engine::FieldDescriptor* count = type->FindField("m_count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->kind, Engine::FieldKind::Int);
    EXPECT_TRUE(count->set(*added, 9));
    // A value of another type is refused by the return value, and the 9 stored before stays in
    // place.
    EXPECT_FALSE(count->set(*added, std::string("nine")));
    EXPECT_EQ(std::get<int>(count->get(*added)), 9);
    EXPECT_EQ(object.GetComponent<Receiver>()->m_count, 9);
}

TEST_F(MethodRegistryTest, InvokeSurvivesDeactivationButNotDestroyOrCancel)
{
    Engine::GameObject& kept = Engine::GameObject::Create("kept");
    Receiver& keptReceiver = kept.AddComponent<Receiver>();
    Engine::GameObject& cancelled = Engine::GameObject::Create("cancelled");
    Receiver& cancelledReceiver = cancelled.AddComponent<Receiver>();
    Engine::GameObject& destroyed = Engine::GameObject::Create("destroyed");
    Receiver& destroyedReceiver = destroyed.AddComponent<Receiver>();

    // The three calls have the same delay and differ in what happens to them before they are due:
    // the object is deactivated, the call is cancelled, or the object is destroyed.
    EXPECT_TRUE(keptReceiver.Invoke("Ping", 1.0));
    EXPECT_TRUE(cancelledReceiver.Invoke("Ping", 1.0));
    EXPECT_TRUE(destroyedReceiver.Invoke("Ping", 1.0));
    {
        Engine::ConsoleCapture console;
        // Invoke has no argument to pass, so a method that needs one is refused. Unlike
        // SendMessage, it also reports an unknown name, which makes two console lines.
        EXPECT_FALSE(keptReceiver.Invoke("SetCount", 1.0));
        EXPECT_FALSE(keptReceiver.Invoke("Missing", 1.0));
        EXPECT_EQ(console.Lines().size(), 2u);
    }
    kept.SetActive(false);
    cancelledReceiver.CancelInvoke("Ping");
    Engine::Destroy(destroyed);
    EXPECT_TRUE(keptReceiver.IsInvoking("Ping"));
    EXPECT_FALSE(cancelledReceiver.IsInvoking("Ping"));
    Journal().clear();
    // Half of the 1.0 s delay has passed, so nothing may run yet. The second half brings the time
    // exactly to the due point, and that already counts as due.
    Frame(0.5);
    EXPECT_TRUE(Journal().empty());
    Frame(0.5);
    EXPECT_THAT(Journal(), ElementsAre("kept.Ping"));
    // The call runs once and is then forgotten.
    EXPECT_FALSE(keptReceiver.IsInvoking("Ping"));
}

TEST_F(MethodRegistryTest, CallDueInTheSameFrameStaysCancellable)
{
    // Three ways to drop the pending call: by method name, by clearing what the component has
    // pending, and by destroying the component.
    const std::function<void(Canceller&)> cancels[] = {
        [](Canceller& later) { later.CancelInvoke("Fire"); },
        [](Canceller& later) { later.CancelInvoke(); },
        [](Canceller& later) { Engine::Destroy(later); },
    };
    for (std::size_t i = 0; i < std::size(cancels); ++i) {
        SCOPED_TRACE(i);
        Engine::GameObject& firstObject = Engine::GameObject::Create("first");
        Engine::GameObject& laterObject = Engine::GameObject::Create("later");
        Canceller& first = firstObject.AddComponent<Canceller>();
        Canceller& later = laterObject.AddComponent<Canceller>();
        // Both delays end inside one frame of 0.5 s, with first at 0.1 ahead of later at 0.2. The
        // second call is therefore due but not yet made when the first one runs.
        first.Invoke("Fire", 0.1);
        later.Invoke("Fire", 0.2);
        bool laterWasInvoking = false;
        first.onFire = [&] {
            // Read before the cancelling and checked after the frames. A true value also proves
            // that the callback ran at all.
            laterWasInvoking = later.IsInvoking("Fire");
            cancels[i](later);
            EXPECT_FALSE(later.IsInvoking("Fire"));
        };
        Journal().clear();
        Frame(0.5);
        // A second frame would reveal a call that had been put off instead of dropped.
        Frame(0.5);
        EXPECT_TRUE(laterWasInvoking);
        EXPECT_THAT(Journal(), ElementsAre("first.Fire"));
        Engine::Destroy(firstObject);
        Engine::Destroy(laterObject);
    }
}

TEST_F(MethodRegistryTest, CallsRunInDueOrderAndOneMadeWhileCallingWaitsForTheNextFrame)
{
    Canceller& a = Engine::GameObject::Create("a").AddComponent<Canceller>();
    Canceller& b = Engine::GameObject::Create("b").AddComponent<Canceller>();
    // The object b is created after a but is due earlier, 0.1 against 0.2, so the expected order
    // does not follow creation.
    b.Invoke("Fire", 0.1);
    a.Invoke("Fire", 0.2);
    b.onFire = [&] {
        b.onFire = nullptr;
        b.Invoke("Fire", 0.0);
    };
    Frame(0.5);
    EXPECT_THAT(Journal(), ElementsAre("b.Fire", "a.Fire"));
    // The call made from inside the callback has a delay of 0.0 and is due at once, yet it is held
    // back. Running it in the same frame would let a method that keeps scheduling itself stall
    // that frame.
    EXPECT_TRUE(b.IsInvoking("Fire"));
    // No time needs to pass, just another frame. The journal was not cleared, so the first two
    // entries are listed again.
    Frame(0.0);
    EXPECT_THAT(Journal(), ElementsAre("b.Fire", "a.Fire", "b.Fire"));
}

} // namespace
} // namespace EngineTests
