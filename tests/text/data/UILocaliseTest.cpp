/*
 * Drives a label with a text and a localising component through real frames, to pin when the shown
 * text is replaced. The translation is applied at the component's start, on later enables and on a
 * direct call, while changing the key or the upper-case flag alone shows nothing new. The steps
 * share one label, so each expectation builds on the text left by the step before.
 */
#include "text/data/UILocalise.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Text.h"
#include "tests/text/data/StringTableTestSupport.h"
#include "text/data/Database.h"

namespace {

// The registry is made once per process; this is the only in-process test that makes it.
TEST(UILocalise, LocalisesAtStartAndOnLaterEnablesOnly)
{
    // Comes first so that the strings are in place before a lookup, and is destroyed last, after
    // the runtime.
    StringTableTest::ResourceFolder folder;
    folder.WriteStrings("english", "Key\tValue\n"
                                   "ID_HELLO\tHello\n"
                                   "ID_EMPTY\n"
                                   "ID_SONG\tcanción\n"
                                   "ID_COMBO\tCombo x{0} for {1}\n");
    const auto clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime(clock);
    const auto frame = [&] {
        clock->Advance(0.1);
        runtime.Step();
    };

    Engine::GameObject& label = Engine::GameObject::Create("Label");
    Engine::Text& text = label.AddComponent<Engine::Text>();
    text.SetText("id_hello");
    UILocalise& localise = label.AddComponent<UILocalise>();
    // Enabled before its start: nothing yet.
    EXPECT_EQ(text.text(), "id_hello");
    EXPECT_FALSE(localise.Started());
    frame();
    EXPECT_TRUE(localise.Started());
    EXPECT_EQ(localise.Key, "id_hello");
    EXPECT_EQ(text.text(), "Hello");

    // An empty translation keeps the text shown.
    localise.SetKey("ID_EMPTY");
    // Switching the object off and on counts as an enable, which applies the new key.
    label.SetActive(false);
    label.SetActive(true);
    EXPECT_EQ(text.text(), "Hello");

    localise.SetKey("ID_SONG");
    localise.ForceUpperCase = true;
    // Still the old text, since no enable has followed the two changes.
    EXPECT_EQ(text.text(), "Hello");
    localise.SetEnabled(false);
    localise.SetEnabled(true);
    // Upper-casing reaches beyond ASCII: "ó" becomes "Ó".
    EXPECT_EQ(text.text(), "CANCIÓN");

    {
        // The name is gone before the text is formatted, so the component must hold its own copy
        // of the argument's characters.
        const std::string name = "ana";
        localise.SetKeyWithArgs("ID_COMBO", {Quendle::Core::FormatArg(3), Quendle::Core::FormatArg(name)});
    }
    localise.ForceUpperCase = false;
    label.SetActive(false);
    label.SetActive(true);
    EXPECT_EQ(text.text(), "Combo x3 for ana");

    // A missing key shows itself.
    localise.SetKey("ID_NOT_THERE");
    localise.Localise();
    EXPECT_EQ(text.text(), "ID_NOT_THERE");
}

} // namespace
