/*
 * Binds component methods to a button by name and checks which calls its clicks and drag starts
 * deliver. Handlers registers its methods under text names, a binding is checked against that
 * registration when it is added, and Click or BeginDrag later runs the stored bindings. The
 * handlers append to one list, so a test can compare both the arguments and the order across
 * several events. Refused bindings and lost targets are observed through the console.
 */
#include "engine/core/Console.h"
#include "engine/ui/Button.h"

#include "../core/EngineTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// A screen component with handlers of every argument kind buttons bind to.
class Handlers : public Engine::Component {
    ENGINE_COMPONENT(Handlers, "Tests.UI.Handlers")

public:
    std::vector<std::string> calls;

    void OnPress() { calls.push_back("press"); }
    void OnLetter(int index) { calls.push_back("letter " + std::to_string(index)); }
    void OnName(std::string name) { calls.push_back("name " + name); }

    // A binding finds a method by the text given here, so a handler left out of this list is
    // refused as UnknownMethod even though it exists in C++.
    static void BindMembers(Engine::TypeBinder<Handlers>& binder)
    {
        binder.Method("OnPress", &Handlers::OnPress);
        binder.Method("OnLetter", &Handlers::OnLetter);
        binder.Method("OnName", &Handlers::OnName);
    }
};

class ButtonTest : public EngineTests::EngineTest {
protected:
    // Members initialise in declaration order: the screen must exist before it can take the
    // component and before it can be the button's parent.
    Engine::GameObject& m_screen = Engine::GameObject::Create("GameScreen");
    Handlers& m_handlers = m_screen.AddComponent<Handlers>();
    Engine::Button& m_button = Engine::GameObject::Create("Letter2", &m_screen).AddComponent<Engine::Button>();
};

TEST_F(ButtonTest, ClicksAndDragStartsCallTheirBindingsInOrder)
{
    // A target can be given as the component itself with a typed argument, or as an object plus
    // type name with the argument as text. The text form is converted to the method's parameter
    // type, so "3" below arrives as the int 3.
    EXPECT_EQ(m_button.AddClickBinding(m_handlers, "OnLetter", 2), Engine::BindError::None);
    EXPECT_EQ(m_button.AddClickBinding(m_screen, "Tests.UI.Handlers", "OnName", "Letter2"), Engine::BindError::None);
    EXPECT_EQ(m_button.AddBeginDragBinding(m_screen, "Tests.UI.Handlers", "OnLetter", "3"), Engine::BindError::None);
    EXPECT_EQ(m_button.AddBeginDragBinding(m_handlers, "OnPress"), Engine::BindError::None);

    EXPECT_TRUE(m_button.Click());
    EXPECT_TRUE(m_button.BeginDrag());
    EXPECT_EQ(m_handlers.calls, (std::vector<std::string>{"letter 2", "name Letter2", "letter 3", "press"}));
}

TEST_F(ButtonTest, BadBindingsAreRefusedLoudlyAndNotKept)
{
    struct Case {
        const char* label;
        Engine::BindError expected;
        // The binding call is stored rather than made while the table is built, so that it runs
        // inside its own console capture.
        std::function<Engine::BindError(Engine::Button&)> bind;
    };
    Handlers& handlers = m_handlers;
    Engine::GameObject& screen = m_screen;
    const std::vector<Case> cases = {
        {"unknown method", Engine::BindError::UnknownMethod,
         [&](Engine::Button& b) { return b.AddClickBinding(handlers, "OnButtonPress_Nothing"); }},
        {"missing argument", Engine::BindError::WrongArgument,
         [&](Engine::Button& b) { return b.AddClickBinding(handlers, "OnLetter"); }},
        {"argument of another kind", Engine::BindError::WrongArgument,
         [&](Engine::Button& b) { return b.AddClickBinding(handlers, "OnLetter", std::string("2")); }},
        {"argument for an argument-less method", Engine::BindError::WrongArgument,
         [&](Engine::Button& b) { return b.AddBeginDragBinding(screen, "Tests.UI.Handlers", "OnPress", "1"); }},
        {"argument text that is no int", Engine::BindError::WrongArgument,
         [&](Engine::Button& b) { return b.AddClickBinding(screen, "Tests.UI.Handlers", "OnLetter", "two"); }},
        {"unknown type", Engine::BindError::UnknownType,
         [&](Engine::Button& b) { return b.AddClickBinding(screen, "Tests.UI.Nobody", "OnPress"); }},
        {"object without that component", Engine::BindError::NoSuchComponent,
         [&](Engine::Button& b) { return b.AddClickBinding(b.gameObject(), "Tests.UI.Handlers", "OnPress"); }},
        {"unknown method by name", Engine::BindError::UnknownMethod,
         [&](Engine::Button& b) { return b.AddClickBinding(screen, "Tests.UI.Handlers", "OnMissing"); }},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case makes the count of one line belong to that case alone.
        Engine::ConsoleCapture capture;
        EXPECT_EQ(c.bind(m_button), c.expected) << c.label;
        const auto lines = capture.Lines();
        // ASSERT stops the test here on a wrong count, since the next checks index the first line.
        ASSERT_EQ(lines.size(), 1u) << c.label;
        EXPECT_EQ(lines[0].severity, Engine::ConsoleSeverity::Error) << c.label;
        // The message has to name the button's object, so that a bad binding can be found in a
        // scene.
        EXPECT_NE(lines[0].text.find("Letter2"), std::string::npos) << c.label;
    }
    EXPECT_TRUE(m_button.clickBindings().empty());
    EXPECT_TRUE(m_button.beginDragBindings().empty());
    // Click returns whether the button accepted the click, not whether a handler ran: with no
    // bindings it is still true.
    EXPECT_TRUE(m_button.Click());
    EXPECT_TRUE(m_handlers.calls.empty());
}

TEST_F(ButtonTest, OnlyAnInteractableActiveButtonDeliversAndAGoneTargetIsSkipped)
{
    ASSERT_EQ(m_button.AddClickBinding(m_handlers, "OnPress"), Engine::BindError::None);

    // The switches are turned off one at a time and restored before the next, so each refusal has
    // a single cause. The one "press" at the end shows that refused clicks are not queued for
    // later.
    m_button.SetInteractable(false);
    EXPECT_FALSE(m_button.Click());
    m_button.SetInteractable(true);
    m_button.SetEnabled(false);
    EXPECT_FALSE(m_button.Click());
    m_button.SetEnabled(true);
    m_button.gameObject().SetActive(false);
    EXPECT_FALSE(m_button.BeginDrag());
    m_button.gameObject().SetActive(true);
    EXPECT_TRUE(m_button.Click());
    EXPECT_EQ(m_handlers.calls, (std::vector<std::string>{"press"}));

    Engine::GameObject& other = Engine::GameObject::Create("Other");
    Handlers& gone = other.AddComponent<Handlers>();
    ASSERT_EQ(m_button.AddClickBinding(gone, "OnPress"), Engine::BindError::None);
    // This destroys the Handlers component along with its object, so neither reference may be used
    // from here on. The binding to it stays on the button.
    Engine::DestroyImmediate(other);
    Engine::ConsoleCapture capture;
    // The list grows by one: the live binding runs again, while the dead one is skipped with a
    // warning and does not make the click fail.
    EXPECT_TRUE(m_button.Click());
    EXPECT_EQ(m_handlers.calls, (std::vector<std::string>{"press", "press"}));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].severity, Engine::ConsoleSeverity::Warning);
}

} // namespace
