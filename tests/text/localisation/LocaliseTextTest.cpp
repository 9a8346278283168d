/*
 * Checks what a text component shows when a localising widget drives it: key lookup, arguments,
 * replacements, capitals, and refreshes on language changes. MakeWidget builds the object and
 * fills in its fields, one frame lets the widget start, and Shown reads the result back. Language
 * switches go through the manager's asynchronous load, which Await drives to its end. The last
 * test covers the value type that pairs a key with arguments and needs no widget.
 */
#include "LocalisationTestSupport.h"

#include "engine/core/MethodRegistry.h"
#include "engine/ui/Text.h"
#include "text/localisation/LocalisedValue.h"
#include "text/localisation/UI/LocaliseText.h"

#include <string>

namespace LocalisationTests {
namespace {

using Quendle::Core::FormatArg;
using Quendle::Localisation::LocalisedValue;
using Quendle::Localisation::ParameterList;
using Quendle::Localisation::UI::LocaliseText;

class LocaliseTextTest : public LocalisationTest {
protected:
    // The base constructor has already written its smaller set; this overwrites the same files
    // with the keys these tests need. Spanish has only two of them, so tests that switch language
    // stay with ID_PLAY.
    LocaliseTextTest()
    {
        WriteBase({"english", "spanish"},
                  {{"ID_PLAY", "Play"},
                   {"ID_SCORE", "Score: {0}"},
                   {"ID_GREETING", "Hi {name}"},
                   {"ID_TWO_LINES", "One//Two"},
                   {"ID_FRIEND", "friend"},
                   {"ID_STRASSE", "straße {0}"}},
                  {{"ID_PLAY", "Jugar"}, {"ID_SCORE", "Puntos: {0}"}});
    }

    // A widget as a screen authors it: the text component shows `sceneText`, the key field
    // holds `key`. It starts on the next frame.
    LocaliseText& MakeWidget(const std::string& key, const std::string& sceneText = "", bool capitalise = false)
    {
        Engine::GameObject& object = Engine::GameObject::Create("label");
        // Points at the newest widget's text only. A test with several widgets must save the
        // pointer before making the next one.
        m_text = &object.AddComponent<Engine::Text>();
        m_text->SetText(sceneText);
        LocaliseText& widget = object.AddComponent<LocaliseText>();
        // The fields are set by their registered names instead of through SetKey, which refreshes
        // the text, so the scene text stays until the widget starts.
        const Engine::ComponentType& type = Engine::ComponentTypeOf<LocaliseText>();
        EXPECT_TRUE(type.FindField("m_key")->set(widget, std::string(key)));
        EXPECT_TRUE(type.FindField("m_capitalise")->set(widget, capitalise));
        return widget;
    }

    const std::string& Shown() const { return m_text->text(); }

    Engine::Text* m_text = nullptr;
};

// A key without an entry is shown with a leading #, an empty key as empty text, and a double slash
// in a string becomes a line break.
TEST_F(LocaliseTextTest, StartLocalisesTheKeyAndAnEmptyKeyShowsNothing)
{
    MakeWidget("ID_PLAY", "old");
    EXPECT_EQ(Shown(), "old");
    Frames(1);
    EXPECT_EQ(Shown(), "Play");

    // The scene text is never taken as the key.
    MakeWidget("", "ID_PLAY");
    Frames(1);
    EXPECT_EQ(Shown(), "");

    MakeWidget("ID_NOPE");
    Frames(1);
    EXPECT_EQ(Shown(), "#ID_NOPE");

    MakeWidget("ID_TWO_LINES");
    Frames(1);
    EXPECT_EQ(Shown(), "One\nTwo");
}

TEST_F(LocaliseTextTest, KeysArgumentsAndTheirRemovalRefreshTheText)
{
    LocaliseText& widget = MakeWidget("ID_PLAY");
    Frames(1);
    {
        const std::string score = "12";
        widget.SetText("ID_SCORE", ParameterList{FormatArg(score)});
    }
    // Stored arguments are copies: the caller's text is gone by this refresh.
    widget.Localise();
    EXPECT_EQ(Shown(), "Score: 12");
    widget.UpdateParameters(ParameterList{7});
    EXPECT_EQ(Shown(), "Score: 7");
    // Passing no list drops the stored arguments, so the placeholder is shown raw instead of
    // keeping the 7.
    widget.SetText("ID_SCORE", std::nullopt);
    EXPECT_EQ(Shown(), "Score: {0}");
    widget.SetKey("ID_PLAY");
    EXPECT_EQ(Shown(), "Play");
    widget.SetText(LocalisedValue("ID_SCORE", ParameterList{3}));
    EXPECT_EQ(Shown(), "Score: 3");
}

// The newest replacement runs first: "Hi {name}" becomes "Hi {who} and {who}", then {who} becomes
// the translated "friend" in both places. In the order of adding, {who} would find nothing and
// stay visible.
TEST_F(LocaliseTextTest, ReplacementsApplyFromLastToFirst)
{
    LocaliseText& widget = MakeWidget("ID_GREETING");
    widget.AddReplacement("{who}", "ID_FRIEND", true);
    widget.AddReplacement("{name}", "{who} and {who}", false);
    Frames(1);
    EXPECT_EQ(Shown(), "Hi friend and friend");

    widget.RemoveReplacement("{who}");
    widget.Localise();
    EXPECT_EQ(Shown(), "Hi {who} and {who}");

    widget.ClearReplacements();
    widget.AddReplacement("{name}", "ID_MISSING", true);
    // An empty search text must be passed over without disturbing the other replacement.
    widget.AddReplacement("", "ignored", false);
    widget.Localise();
    EXPECT_EQ(Shown(), "Hi #ID_MISSING");

    widget.ClearReplacements();
    // An empty replacement text is valid, and removes the placeholder.
    widget.AddReplacement("{name}", "", false);
    widget.Localise();
    EXPECT_EQ(Shown(), "Hi ");
}

// Capitals come last. The argument gives "straße café {x}", the replacement gives "straße café
// noël", and only then is the text raised; done earlier, {x} would turn into {X} and no longer
// match. The ß grows into SS, so the text can get longer.
TEST_F(LocaliseTextTest, CapitaliseUpperCasesTheFinalTextWithUnicodeRules)
{
    LocaliseText& widget = MakeWidget("ID_STRASSE", "", true);
    widget.SetParameters(ParameterList{FormatArg("café {x}")});
    widget.AddReplacement("{x}", "noël", false);
    Frames(1);
    EXPECT_EQ(Shown(), "STRASSE CAFÉ NOËL");
}

TEST_F(LocaliseTextTest, EnabledWidgetsFollowLanguageChangesAndDisabledOnesCatchUp)
{
    LocaliseText& following = MakeWidget("ID_PLAY");
    Engine::Text* followingText = m_text;
    LocaliseText& resting = MakeWidget("ID_PLAY");
    Engine::Text* restingText = m_text;
    LocaliseText& gone = MakeWidget("ID_PLAY");
    Frames(1);
    resting.SetEnabled(false);
    // A destroyed widget has to drop out of the language change notice, or the load below would
    // reach a dead object.
    Engine::DestroyImmediate(gone);

    ASSERT_EQ(Await(TheManager().LoadAsync("spanish")), true);
    EXPECT_EQ(followingText->text(), "Jugar");
    EXPECT_EQ(restingText->text(), "Play");
    resting.SetEnabled(true);
    EXPECT_EQ(restingText->text(), "Jugar");

    // Disabling and enabling again subscribes once: one change, one refresh.
    int refreshes = 0;
    // Counting starts before the widget is disabled and enabled, so a total of one also means that
    // enabling it with "Jugar" already shown raises no change.
    followingText->TextChanged().Add([&] { ++refreshes; });
    following.SetEnabled(false);
    following.SetEnabled(true);
    ASSERT_EQ(Await(TheManager().LoadAsync("english")), true);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(followingText->text(), "Play");
}

// No frame runs here, so the widget has not started and enabling it leaves the scene text alone.
// SetDefaultKey takes the shown text as the key and refreshes at once; "scene" has no entry, hence
// "#scene".
TEST_F(LocaliseTextTest, WidgetThatNeverStartedDoesNotLocaliseOnEnable)
{
    LocaliseText& widget = MakeWidget("ID_PLAY", "scene");
    widget.SetEnabled(false);
    widget.SetEnabled(true);
    EXPECT_EQ(Shown(), "scene");
    widget.SetDefaultKey();
    EXPECT_EQ(widget.Key(), "scene");
    EXPECT_EQ(Shown(), "#scene");
}

// The lookup happens on conversion to a string, not when the value is made. An empty key is
// invalid and gives empty text, without the # of an unknown key.
TEST_F(LocaliseTextTest, LocalisedValueTranslatesOnDemand)
{
    const LocalisedValue plain = std::string("ID_PLAY");
    EXPECT_TRUE(plain.IsValid());
    EXPECT_FALSE(plain.Params());
    EXPECT_EQ(std::string(plain), "Play");
    EXPECT_EQ(LocalisedValue("ID_SCORE", ParameterList{5}).ToString(), "Score: 5");
    EXPECT_EQ(LocalisedValue("ID_SCORE").ToString(), "Score: {0}");
    EXPECT_FALSE(LocalisedValue("").IsValid());
    EXPECT_EQ(LocalisedValue("").ToString(), "");
}

} // namespace
} // namespace LocalisationTests
