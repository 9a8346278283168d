/*
 * Checks that a text's change event fires once per real change, not for an equal string, and not
 * for a write through the field descriptor.
 */
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Text.h"

#include "../core/EngineTestSupport.h"

namespace {

class TextTest : public EngineTests::EngineTest {};

TEST_F(TextTest, ChangingTheTextNotifiesOnceAndTheSameTextNotAtAll)
{
    Engine::Text& text = Engine::GameObject::Create("label").AddComponent<Engine::Text>();
    std::vector<std::string> seen;
    text.TextChanged().Add([&] { seen.push_back(text.text()); });
    text.SetText("Play");
    text.SetText("Play");
    text.SetText("");
    EXPECT_EQ(seen, (std::vector<std::string>{"Play", ""}));

    // Authored text is set at load, before anyone listens.
    const Engine::FieldDescriptor* field = Engine::ComponentTypeOf<Engine::Text>().FindField("m_text");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->set(text, std::string("Score")));
    EXPECT_EQ(text.text(), "Score");
    // Still the two from before: writing m_text through its descriptor changes the string without
    // raising the event.
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
