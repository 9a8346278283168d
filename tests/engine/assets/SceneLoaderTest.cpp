/*
 * Turns JSON templates, scenes and animator graphs into live objects and checks the result or the
 * error text. Parsing reports what the file alone can show, such as unknown keys, nodes and
 * methods. Instantiation then builds the tree, sets fields and references, and runs creation hooks
 * last. The test components write to a shared journal, so tests clear it just before the step
 * whose order of calls they check. Types must be registered before parsing, and the resources root
 * must point at the assets folder, because some templates refer to files there.
 */
#include "engine/assets/SceneLoader.h"

#include "../core/EngineTestSupport.h"

#include "engine/anim/Animator.h"
#include "engine/assets/AnimatorGraphLoader.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/core/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A component with one authored member of every kind, and methods to call.
class Holder : public Engine::Component {
    ENGINE_COMPONENT(Holder, "Tests.Holder")

public:
    // The strings are the names that JSON uses for fields and methods. They need not match the C++
    // names, but a misspelt one makes the matching key or call unknown at parse time.
    static void BindMembers(Engine::TypeBinder<Holder>& binder)
    {
        binder.Field("m_count", &Holder::m_count);
        binder.Field("m_speed", &Holder::m_speed);
        binder.Field("m_label", &Holder::m_label);
        binder.Field("m_panel", &Holder::m_panel);
        binder.Field("m_image", &Holder::m_image);
        binder.Field("m_row", &Holder::m_row);
        binder.Method("Say", &Holder::Say);
        binder.Method("Count", &Holder::Count);
        binder.Method("OnPulse", &Holder::OnPulse);
        // A second authored name for the same function, so a call to OnPulseCount also reaches
        // Count with its integer.
        binder.Method("OnPulseCount", &Holder::Count);
    }

    // The node name comes first, so the journal shows which object took the call, as in
    // "Screen.Say:hi".
    void Say(std::string text) { EngineTests::Note(gameObject().name() + ".Say:" + text); }
    void Count(int n) { EngineTests::Note(gameObject().name() + ".Count:" + std::to_string(n)); }
    void OnPulse() { EngineTests::Note("OnPulse"); }

    int m_count = 0;
    float m_speed = 0.0f;
    std::string m_label;
    // Authored as {"ref": path} and resolved to the node of the same copy. It stays empty when the
    // key is absent, which Awake notes as "none".
    Engine::Handle<Engine::GameObject> m_panel;
    // The reference names a node, but the handle needs the image on it. A node without one passes
    // the parse and fails at instantiation.
    Engine::Handle<Engine::Image> m_image;
    // Holds the template and not an instance of it. The name is resolved during the parse, so a
    // bad one fails there.
    std::shared_ptr<const Engine::Template> m_row;

protected:
    void Awake() override
    {
        // Creation runs once the whole file exists, with references already set.
        EngineTests::Note(gameObject().name() + ".Holder.Awake panel=" +
                          (m_panel.Get() != nullptr ? m_panel->name() : std::string("none")));
    }
};

// Runs its creation before ordinary components.
class EarlyProbe : public Engine::Component {
    ENGINE_COMPONENT(EarlyProbe, "Tests.EarlyProbe")

public:
    // Lower values run first: -100 puts this ahead of Holder, which declares no order, even when
    // the Holder sits on the root.
    static constexpr int c_executionOrder = -100;

protected:
    void Awake() override { EngineTests::Note(gameObject().name() + ".Early.Awake"); }
};

class SceneLoaderTest : public EngineTests::EngineTest {
protected:
    SceneLoaderTest()
    {
        Engine::SceneLoader::RegisterEngineTypes();
        Engine::SceneLoader::RegisterTypes<Holder, EarlyProbe>();
        // Names such as "Templates/Fixtures/Panel" resolve to files kept in the source tree.
        Engine::Resources::SetRoot(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets");
    }
    ~SceneLoaderTest() override
    {
        // Both caches outlive a single test, so clearing them makes the next one read its files
        // again.
        Engine::Template::ClearCache();
        Engine::AnimatorGraphLoader::ClearCache();
    }

    // The second argument stands in for a file name, so errors from here begin with
    // "Tests/Screen".
    static std::shared_ptr<const Engine::Template> Parse(const std::string& json, std::string& error)
    {
        return Engine::Template::Parse(json, "Tests/Screen", error);
    }

    // Holds six nodes: Screen, Body, Panel, Go, Relay and Pulse. Screen refers to Body/Panel,
    // which comes later in the text, so references cannot be resolved while reading forward. An
    // empty "target" means the root, which is why a click on Go is noted by Screen. The Holder on
    // Pulse sets no panel, and it is there to take the events of the animator beside it. Changing
    // names or order here changes the journal lines and indexes that the test expects.
    static const char* GoodScreen()
    {
        return R"({
  "kind": "template",
  "root": {
    "name": "Screen",
    "rect": "stretch",
    "components": [
      {"type": "Tests.Holder", "m_count": 3, "m_speed": 2, "m_label": "hello",
       "m_panel": {"ref": "Body/Panel"}, "m_image": {"ref": "Body/Panel"}, "m_row": "Templates/Fixtures/Panel"}
    ],
    "children": [
      {"name": "Body", "children": [
        {"name": "Panel", "tag": "Common Back", "active": false, "layer": 5, "scale": [2, 2, 1], "rotation": 15,
         "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0, 1], "anchoredPosition": [10, 20], "sizeDelta": [-30, 40]},
         "components": [{"type": "Engine.UI.Image", "m_fillAmount": 0.25}]}
      ]},
      {"name": "Go", "components": [
        {"type": "Tests.EarlyProbe"},
        {"type": "Engine.UI.Button", "onClick": [
          {"target": "", "method": "Say", "argument": "hi"},
          {"target": "", "component": "Tests.Holder", "method": "Count", "argument": 7}]}
      ]},
      {"name": "Relay", "components": [
        {"type": "Engine.UI.EventTrigger",
         "PointerDown": [{"target": "", "method": "Say", "argument": "down"}],
         "PointerClick": [{"target": "", "method": "Say", "argument": "a"}, {"target": "", "method": "Count", "argument": 2}]}
      ]},
      {"name": "Pulse", "components": [
        {"type": "Tests.Holder"},
        {"type": "Engine.Animator", "controller": "Templates/Fixtures/PulseAnimator"}]}
    ]
  }
})";
    }
};

TEST_F(SceneLoaderTest, AGoodTemplateBuildsItsTreeFieldsReferencesAndCalls)
{
    std::string error;
    const auto screen = Parse(GoodScreen(), error);
    ASSERT_TRUE(screen) << error;
    EXPECT_EQ(screen->NodeCount(), 6u);

    Engine::GameObject& menu = Engine::GameObject::Create("Menu");
    // Two children are in place first, so index 1 has to insert between them: MainMenu 0, Screen
    // 1, Settings 2.
    Engine::GameObject::Create("MainMenu", &menu);
    Engine::GameObject::Create("Settings", &menu);
    EngineTests::Journal().clear();
    Engine::GameObject* root = screen->Instantiate(&menu, 1, error);
    ASSERT_NE(root, nullptr) << error;
    EXPECT_EQ(root->SiblingIndex(), 1u);
    EXPECT_EQ(menu.Child(2).name(), "Settings");

    // Creation hooks ran after everything existed, earliest execution order first.
    EXPECT_EQ(EngineTests::Journal(),
              (std::vector<std::string>{"Go.Early.Awake", "Screen.Holder.Awake panel=Panel", "Pulse.Holder.Awake panel=none"}));
    // The path starts below the root, and the search must reach inactive nodes, since Panel is
    // authored with "active": false.
    Engine::GameObject* panel = root->Find("Body/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(panel->tag(), "Common Back");
    EXPECT_EQ(panel->layer(), 5);
    EXPECT_EQ(panel->transform().localScale, (Engine::Vector3{2.0f, 2.0f, 1.0f}));
    EXPECT_FLOAT_EQ(panel->transform().localRotation, 15.0f);
    const auto* rect = panel->GetComponent<Engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchorMax(), (Engine::Vector2{1.0f, 0.5f}));
    EXPECT_EQ(rect->pivot(), (Engine::Vector2{0.0f, 1.0f}));
    EXPECT_EQ(rect->anchoredPosition(), (Engine::Vector2{10.0f, 20.0f}));
    EXPECT_EQ(rect->sizeDelta(), (Engine::Vector2{-30.0f, 40.0f}));
    EXPECT_FLOAT_EQ(panel->GetComponent<Engine::Image>()->fillAmount(), 0.25f);
    // The root's rect is the word "stretch" and not an object, and it must set the anchors itself.
    EXPECT_EQ(root->GetComponent<Engine::RectTransform>()->anchorMin(), (Engine::Vector2{0.0f, 0.0f}));

    const auto* holder = root->GetComponent<Holder>();
    EXPECT_EQ(holder->m_count, 3);
    EXPECT_FLOAT_EQ(holder->m_speed, 2.0f);
    EXPECT_EQ(holder->m_label, "hello");
    // Compares addresses, so a reference to some other node with the same name would fail.
    EXPECT_EQ(holder->m_panel.Get(), panel);
    EXPECT_EQ(holder->m_image.Get(), panel->GetComponent<Engine::Image>());
    ASSERT_TRUE(holder->m_row);
    EXPECT_EQ(holder->m_row->file(), "Templates/Fixtures/Panel");

    EngineTests::Journal().clear();
    EXPECT_TRUE(root->Find("Go")->GetComponent<Engine::Button>()->Click());
    // The first binding names no component and the second names Tests.Holder. Both reach the
    // root's Holder, and they run in file order.
    EXPECT_EQ(EngineTests::Journal(), (std::vector<std::string>{"Screen.Say:hi", "Screen.Count:7"}));

    const auto& entries = root->Find("Relay")->GetComponent<Engine::EventTrigger>()->triggers();
    // Two event keys give two entries, and several calls under one key stay together as bindings
    // of one entry.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].eventID, Engine::EventTriggerType::PointerDown);
    EXPECT_EQ(entries[1].eventID, Engine::EventTriggerType::PointerClick);
    ASSERT_EQ(entries[1].bindings.size(), 2u);
    EXPECT_EQ(entries[1].bindings[1].method, "Count");
    EXPECT_EQ(entries[1].bindings[1].target.Get(), holder);

    // The pulse graph starts idle and follows its bool into the looping clip file.
    auto* animator = root->Find("Pulse")->GetComponent<Engine::Animator>();
    ASSERT_NE(animator, nullptr);
    EngineTests::Journal().clear();
    // One short step is enough to enter the looping state and fire its event once, which reaches
    // the Holder on the same node.
    animator->Update(0.001f);
    EXPECT_TRUE(animator->IsInState("pulse"));
    EXPECT_EQ(EngineTests::Journal(), (std::vector<std::string>{"OnPulse"}));
}

TEST_F(SceneLoaderTest, ATemplateInstantiatedTwiceMakesIndependentCopies)
{
    std::string error;
    const auto panel = Engine::Template::Load("Templates/Fixtures/Panel", error);
    ASSERT_TRUE(panel) << error;
    EXPECT_EQ(Engine::Template::Load("Templates/Fixtures/Panel", error), panel) << "loaded once, then cached";

    Engine::GameObject& parent = Engine::GameObject::Create("Menu");
    // No index is given, so each copy goes to the end of the parent's children.
    Engine::GameObject* first = panel->Instantiate(&parent);
    Engine::GameObject* second = panel->Instantiate(&parent);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(parent.ChildCount(), 2u);
    EXPECT_EQ(second->SiblingIndex(), 1u);

    first->Find("Title")->GetComponent<Engine::Text>()->SetText("Changed");
    EXPECT_EQ(second->Find("Title")->GetComponent<Engine::Text>()->text(), "Title");
    auto* firstAnimator = first->GetComponent<Engine::Animator>();
    auto* secondAnimator = second->GetComponent<Engine::Animator>();
    // The graph is shared, while triggers and the current state belong to each animator. That is
    // what lets one copy be shown while the other stays hidden.
    EXPECT_EQ(firstAnimator->sharedController(), secondAnimator->sharedController());
    firstAnimator->SetTrigger("show");
    // The first update enters "shown" at its time 0; the next plays it through.
    for (int i = 0; i < 2; ++i) {
        firstAnimator->Update(0.25f);
        // The second copy gets the same time steps, so a trigger leaking through the shared graph
        // would show up as a change of state.
        secondAnimator->Update(0.25f);
    }
    EXPECT_FLOAT_EQ(first->GetComponent<Engine::Image>()->colour().a, 1.0f);
    EXPECT_FLOAT_EQ(second->GetComponent<Engine::Image>()->colour().a, 0.0f);
    EXPECT_TRUE(secondAnimator->IsInState("hidden"));
    EXPECT_EQ(first->Find("Title")->GetComponent<Engine::RectTransform>()->anchoredPosition(),
              (Engine::Vector2{0.0f, -40.0f}));
}

TEST_F(SceneLoaderTest, EachAuthoringFaultNamesTheFileAndTheJsonPath)
{
    struct Case {
        const char* name;
        // Only the value of the "root" key; the loop adds the template header and the closing
        // brace around it.
        const char* root;
        const char* expected;
    };
    // Each expected text starts with the file name, followed by the JSON path to the faulty key,
    // with list positions in brackets. When the fault lies in another asset, that asset's own
    // message is appended: "Templates/None" gives the path here, then the asset name, then "no
    // such resource". The broken graph row points at a template that exists, so it is refused for
    // its kind and not as missing. The event row has no Holder beside its animator, so nothing can
    // take 'OnPulse'.
    const Case cases[] = {
        {"malformed JSON", R"({"name": "A", )", "Tests/Screen: "},
        {"misspelt node key", R"({"name": "A", "childs": []})", "Tests/Screen: root.childs: unknown key 'childs'"},
        {"node without a name", R"({"children": []})", "Tests/Screen: root: a node needs a \"name\""},
        {"unknown component type", R"({"name": "A", "components": [{"type": "Engine.UI.Imagee"}]})",
         "Tests/Screen: root.components[0].type: unknown component type 'Engine.UI.Imagee'"},
        {"unknown field", R"({"name": "A", "components": [{"type": "Engine.UI.Image", "m_fill": 1}]})",
         "Tests/Screen: root.components[0].m_fill: unknown field 'm_fill' of Engine.UI.Image (it has: m_sprite, m_fillAmount"},
        {"wrong value kind", R"({"name": "A", "components": [{"type": "Tests.Holder", "m_count": "3"}]})",
         "Tests/Screen: root.components[0].m_count: must be a whole number"},
        {"unknown node", R"({"name": "A", "children": [{"name": "B"}], "components": [{"type": "Tests.Holder", "m_panel": {"ref": "B/C"}}]})",
         "Tests/Screen: root.components[0].m_panel.ref: no node 'B/C' in this file"},
        {"unknown sprite", R"({"name": "A", "components": [{"type": "Engine.UI.Image", "m_sprite": {"asset": "Sprites/none"}}]})",
         "Tests/Screen: root.components[0].m_sprite.asset: no asset 'Sprites/none'"},
        {"unknown template", R"({"name": "A", "components": [{"type": "Tests.Holder", "m_row": "Templates/None"}]})",
         "Tests/Screen: root.components[0].m_row: asset 'Templates/None': Templates/None: no such resource"},
        {"unknown method", R"({"name": "A", "components": [{"type": "Tests.Holder"}, {"type": "Engine.UI.Button", "onClick": [{"method": "Shout"}]}]})",
         "Tests/Screen: root.components[1].onClick[0].method: no component on '' has a method 'Shout'"},
        {"wrong argument", R"({"name": "A", "components": [{"type": "Tests.Holder"}, {"type": "Engine.UI.Button", "onClick": [{"method": "Count", "argument": "x"}]}]})",
         "Tests/Screen: root.components[1].onClick[0].argument: must be a whole number"},
        {"missing argument", R"({"name": "A", "components": [{"type": "Tests.Holder"}, {"type": "Engine.UI.Button", "onClick": [{"method": "Say"}]}]})",
         "Tests/Screen: root.components[1].onClick[0]: Say takes a string"},
        {"event without receiver", R"({"name": "A", "components": [{"type": "Engine.Animator", "controller": "Templates/Fixtures/PulseAnimator"}]})",
         "Tests/Screen: root.components[0].controller: no component on this node takes the event 'OnPulse'"},
        {"broken graph", R"({"name": "A", "components": [{"type": "Engine.Animator", "controller": "Templates/Fixtures/Panel"}]})",
         "Tests/Screen: root.components[0].controller: asset 'Templates/Fixtures/Panel': Templates/Fixtures/Panel: kind: must be \"animator\""},
    };
    for (const Case& c : cases) {
        std::string error;
        // The added brace closes the outer object only, so the malformed row stays unfinished.
        const std::string json = std::string(R"({"kind": "template", "root": )") + c.root + "}";
        EXPECT_FALSE(Parse(json, error)) << c.name;
        // Matched as a part of the message, so a row may stop early, as the one listing the fields
        // of Engine.UI.Image does.
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(SceneLoaderTest, AReferenceThatCannotBeMetAtInstantiationAddsNothing)
{
    std::string error;
    // "B" exists but carries no image for the image reference.
    const auto screen = Parse(R"({"kind": "template", "root": {"name": "A", "children": [{"name": "B"}],
        "components": [{"type": "Tests.Holder", "m_image": {"ref": "B"}}]}})", error);
    // The parse succeeds because the path "B" names a known node.
    ASSERT_TRUE(screen) << error;
    Engine::GameObject& parent = Engine::GameObject::Create("Menu");
    EngineTests::Journal().clear();
    // Failure is told by the null result together with the filled error text. The nullopt asks for
    // no particular sibling position.
    EXPECT_EQ(screen->Instantiate(&parent, std::nullopt, error), nullptr);
    // The message names the node by its place in the file, root.children[0], and not by its name
    // "B".
    EXPECT_NE(error.find("Tests/Screen: root.components[0].m_image: 'root.children[0]' has no component"),
              std::string::npos)
        << error;
    // The parent must be left as it was, with no partly built tree under it.
    EXPECT_EQ(parent.ChildCount(), 0u);
    EXPECT_TRUE(EngineTests::Journal().empty()) << "no creation hook ran";
}

TEST_F(SceneLoaderTest, GraphFaultsNameTheirPath)
{
    struct Case {
        const char* name;
        const char* json;
        const char* expected;
    };
    // A key is [time, value, ease], so the bad ease is reported at [0][2] and the short scale
    // value at [0][1]. Times must not run backwards: 1 followed by 0 is reported at key 1, the
    // later of the two. A trigger is tested by its bare name, so "go > 1" is refused for its kind,
    // while "n >= 1" is refused for the operator itself. The repeated state "a" must be noticed
    // and not silently replace the first.
    const Case cases[] = {
        {"unknown state", R"({"kind": "animator", "states": {"a": {}}, "transitions": [{"from": "a", "to": "b"}]})",
         "Tests/Graph: transitions[0]: no state 'b' to enter"},
        {"unknown parameter", R"({"kind": "animator", "states": {"a": {}}, "transitions": [{"to": "a", "when": ["go"]}]})",
         "Tests/Graph: transitions[0]: no parameter 'go'"},
        {"wrong test for kind", R"({"kind": "animator", "parameters": {"go": "trigger"}, "states": {"a": {}}, "transitions": [{"to": "a", "when": ["go > 1"]}]})",
         "Tests/Graph: transitions[0]: parameter 'go' is a trigger"},
        {"bad comparison", R"({"kind": "animator", "parameters": {"n": 0}, "states": {"a": {}}, "transitions": [{"to": "a", "when": ["n >= 1"]}]})",
         "Tests/Graph: transitions[0].when[0]: unknown comparison '>='"},
        {"unknown clip", R"({"kind": "animator", "states": {"a": {"clip": "nope"}}})", "Tests/Graph: states.a.clip: no clip 'nope'"},
        {"unknown property", R"({"kind": "animator", "states": {"a": {"clip": "c"}}, "clips": {"c": {"tracks": [{"component": "Engine.UI.Text", "property": "fill", "keys": [[0, 1]]}]}}})",
         "Tests/Graph: clips.c.tracks[0].property: no animated property 'fill' on 'Engine.UI.Text' (it has: colour, alpha)"},
        {"bad ease", R"({"kind": "animator", "states": {"a": {"clip": "c"}}, "clips": {"c": {"tracks": [{"property": "active", "keys": [[0, 1, "bounce"]]}]}}})",
         "Tests/Graph: clips.c.tracks[0].keys[0][2]: unknown ease 'bounce'"},
        {"wrong channel count", R"({"kind": "animator", "states": {"a": {"clip": "c"}}, "clips": {"c": {"tracks": [{"property": "localScale", "keys": [[0, [1, 1]]]}]}}})",
         "Tests/Graph: clips.c.tracks[0].keys[0][1]: must be a list of 3 numbers"},
        {"keys out of order", R"({"kind": "animator", "states": {"a": {"clip": "c"}}, "clips": {"c": {"tracks": [{"property": "rotation", "keys": [[1, 0], [0, 1]]}]}}})",
         "Tests/Graph: clips.c.tracks[0].keys: key 1 comes before"},
        {"duplicate state", R"({"kind": "animator", "states": {"a": {}, "a": {}}})", "Tests/Graph: states.a: declared twice"},
        {"no states", R"({"kind": "animator", "states": {}})", "Tests/Graph: states: a graph needs at least one state"},
    };
    // Captures the console for the whole loop. Its lines are not checked; the rows compare the
    // error text alone.
    Engine::ConsoleCapture quiet;
    for (const Case& c : cases) {
        std::string error;
        // The graph is parsed with no node around it, so faults that depend on the carrying node,
        // such as an event that nothing takes, are tested with the templates instead.
        EXPECT_FALSE(Engine::AnimatorGraphLoader::Parse(c.json, "Tests/Graph", error)) << c.name;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(SceneLoaderTest, AScenePutsItsRootsInTheSceneOrNothingAtAll)
{
    std::string error;
    // A scene lists "roots" in place of a single "root", and a reference path starts with a root's
    // name. "Audio" is therefore reached from inside UI, although it is declared after it.
    const auto scene = Engine::Template::Parse(R"({"kind": "scene", "roots": [
        {"name": "UI", "children": [{"name": "Menu"}], "components": [{"type": "Tests.Holder", "m_panel": {"ref": "Audio"}}]},
        {"name": "Audio"}]})", "Tests/Scene", error);
    ASSERT_TRUE(scene) << error;
    // With no parent the roots go to the top level of the scene, and they are returned in file
    // order.
    const std::vector<Engine::GameObject*> roots = scene->InstantiateAll(nullptr, error);
    ASSERT_EQ(roots.size(), 2u) << error;
    EXPECT_EQ(roots[0]->GetComponent<Holder>()->m_panel.Get(), roots[1]);
    // This searches the scene by name and not below a given root, so it shows that the new tree
    // really was added.
    EXPECT_EQ(Engine::GameObject::FindObjectByName("Menu"), roots[0]->Find("Menu"));

    // The empty path that means the root in a template has no meaning here, because a scene can
    // have several roots, so the parse refuses it.
    EXPECT_FALSE(Engine::Template::Parse(R"({"kind": "scene", "roots": [{"name": "UI",
        "components": [{"type": "Tests.Holder", "m_panel": {"ref": ""}}]}]})", "Tests/Scene", error));
    EXPECT_NE(error.find("Tests/Scene: roots[0].components[0].m_panel.ref: a path in a scene starts"), std::string::npos)
        << error;
}

TEST_F(SceneLoaderTest, EveryAuthoredFileLoads)
{
    // Checks the real assets folder, so a fault in an authored file fails this test even when the
    // code has not changed.
    const std::vector<std::string> errors =
        Engine::SceneLoader::CheckAuthoredFiles(std::filesystem::path(ZINDLE_SOURCE_DIR) / "assets");
    for (const std::string& error : errors)
        ADD_FAILURE() << error;
}

} // namespace
