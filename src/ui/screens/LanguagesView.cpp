/*
 * Builds the language screen's node tree in code and leaves every reaction to LanguageScreen.
 * Build creates the screen and its component first, because the click bindings of the buttons need
 * that component as their target, and then fills a column with two sections of choices. Each
 * choice button runs its own animator over one shared controller, whose "on" flag selects the
 * white or the faint look. Nothing here sets that flag, so the buttons begin faint.
 */
#include "ui/screens/LanguagesView.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "ui/flow/BackgroundScript.h"
#include "ui/flow/SceneKit.h"
#include "ui/screens/LanguageScreen.h"
#include "ui/screens/SettingsView.h"

#include <memory>
#include <string>

namespace {

using namespace SceneKit;
using Engine::GameObject;
using SettingsView::Bind;

const std::string c_image(Engine::Image::c_fullTypeName);
const std::string c_text(Engine::Text::c_fullTypeName);

// A choice button's look: "on" makes it a white pill with coloured text.
std::shared_ptr<const Engine::AnimatorController> ChoiceGraph()
{
    // Built on the first call and shared afterwards. The controller is const, so one definition
    // can serve all the buttons while the "on" value belongs to each button's Animator.
    static const std::shared_ptr<const Engine::AnimatorController> graph = [] {
        auto g = std::make_shared<Engine::AnimatorController>();
        // Both looks hold the same two colours, so a change of state leaves nothing over from the
        // other look. The empty path is the button node itself and "Text" is a child of it, so
        // these clips depend on PillButton naming its label that way.
        const auto face = [](const char* state, bool on) {
            auto clip = Clip(state, 0.0f);
            const Engine::Colour fill = on ? c_white : WithAlpha(c_white, 0.16f);
            const Engine::Colour ink = on ? BackgroundScript::bg_colour_green : c_white;
            Hold(*clip, "", c_image, "colour", fill.r, fill.g, fill.b, fill.a);
            Hold(*clip, "Text", c_text, "colour", ink.r, ink.g, ink.b, ink.a);
            return clip;
        };
        g->AddState("language_off", face("language_off", false));
        g->AddState("language_on", face("language_on", true));
        g->AddBool("on", false);
        Engine::AnimatorTransition up;
        up.from = "language_off";
        up.to = "language_on";
        // The clips have zero length, so the gradual change of colour comes from this 0.2 blend.
        up.duration = 0.2f;
        up.conditions.push_back({"on", Engine::ConditionMode::If, 0.0f});
        Add(*g, up);
        Engine::AnimatorTransition down;
        down.from = up.to;
        down.to = up.from;
        down.duration = 0.2f;
        down.conditions.push_back({"on", Engine::ConditionMode::IfNot, 0.0f});
        Add(*g, down);
        return g;
    }();
    return graph;
}

struct Choice {
    const char* node;
    const char* key;
    const char* method;
};

// A panel with a title and a row of choice buttons under "LanguageSelect".
void Section(GameObject& content, const char* name, const char* titleKey, std::initializer_list<Choice> choices,
             LanguageScreen& screen)
{
    GameObject& panel = Place(name, content, 0.0f, 0.0f, SettingsView::c_rowWidth, 330.0f);
    panel.AddComponent<Engine::LayoutElement>().SetPreferredHeight(330.0f);
    Fill(panel, WithAlpha(c_white, 0.12f), Engine::Image::c_shapeRounded).SetCornerRadius(48.0f);
    GameLabel(Place("Title", panel, 50.0f, 20.0f, 860.0f, 110.0f), titleKey, c_semiBoldFont, 48.0f,
              WithAlpha(c_white, 0.9f), Engine::TextAnchor::MiddleLeft);
    GameObject& select = Place("LanguageSelect", panel, 40.0f, 150.0f, 880.0f, 140.0f);
    const float gap = 24.0f;
    const float count = static_cast<float>(choices.size());
    // The buttons share what the gaps leave: three choices get (880 - 48) / 3, about 277.3 each,
    // and two get (880 - 24) / 2 = 428.
    const float width = (880.0f - gap * (count - 1.0f)) / count;
    float x = 0.0f;
    for (const Choice& choice : choices) {
        GameObject& node = Place(choice.node, select, x, 0.0f, width, 140.0f);
        // These are the colours that "language_off" holds, so the button looks the same before and
        // after its animator first writes to it.
        Engine::Button& button = PillButton(node, choice.key, WithAlpha(c_white, 0.16f), c_white, 48.0f);
        node.AddComponent<Engine::Animator>(ChoiceGraph());
        Bind(button.AddClickBinding(screen, "PlayAudio_MenuClick"));
        // The handler is looked up by name, so the compiler can't catch a misspelt entry in the
        // choice tables below; the outcome of the binding goes to Bind instead.
        Bind(button.AddClickBinding(screen, choice.method));
        x += width + gap;
    }
}

} // namespace

namespace LanguagesView {

GameObject& Build(GameObject& menu)
{
    GameObject& screen = SettingsView::Screen(menu, "Languages");
    auto& languages = screen.AddComponent<LanguageScreen>();
    SettingsView::Header(screen, languages, "ID_LANGUAGE_TITLE", "common_back");
    GameObject& content = SettingsView::Column(screen, 1860.0f, 40.0f);
    Section(content, "PuzzleLanguage", "ID_SETTINGS_PUZZLE_LANGUAGE",
            {{"EnglishSelectButton", "ID_LANGUAGE_ENGLISH", "OnButtonClick_SetPuzzleToEnglish"},
             {"SpanishSelectButton", "ID_LANGUAGE_SPANISH", "OnButtonClick_SetPuzzleToSpanish"},
             {"EngSpaSelectButton", "ID_LANGUAGE_BOTH", "OnButtonClick_SetPuzzleToEngSpa"}},
            languages);
    Section(content, "AppLanguage", "ID_SETTINGS_DEFINITION_LANGUAGE",
            {{"EnglishApptButton", "ID_LANGUAGE_ENGLISH", "OnButtonClick_SetAppToEnglish"},
             {"SpanishAppButton", "ID_LANGUAGE_SPANISH", "OnButtonClick_SetAppToSpanish"}},
            languages);
    screen.SetActive(false);
    return screen;
}

} // namespace LanguagesView
