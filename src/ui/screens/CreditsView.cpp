/*
 * Builds the node tree of the credits screen and the row templates that CreditsScreen instantiates
 * by name. Build registers the templates first, then assembles header, column and footer around
 * the CreditsScreen component. Text rows are made with an empty label in a child named "Text",
 * which CreditsScreen finds and fills, so the node names here and the lookups there must agree.
 */
#include "ui/screens/CreditsView.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Text.h"
#include "ui/flow/SceneKit.h"
#include "ui/flow/ScreenTemplates.h"
#include "ui/screens/CreditsScreen.h"
#include "ui/screens/MainMenuView.h"
#include "ui/screens/SettingsView.h"

#include <string>

namespace {

using namespace SceneKit;
using Engine::GameObject;

// The height is set twice: as the node's size, which CreditsScreen measures, and as the preferred
// height, which it raises for text of several lines.
GameObject& Line(GameObject& parent, const char* name, float height)
{
    GameObject& row = Place(name, parent, 0.0f, 0.0f, SettingsView::c_rowWidth, height);
    row.AddComponent<Engine::LayoutElement>().SetPreferredHeight(height);
    return row;
}

GameObject& TextLine(GameObject& parent, const char* name, float height, const char* font, float size,
                     Engine::Colour colour)
{
    GameObject& row = Line(parent, name, height);
    Label(Stretch("Text", row), std::string(), font, size, colour);
    return row;
}

} // namespace

namespace CreditsView {

GameObject& BuildTitle(GameObject& parent) { return TextLine(parent, "CreditsTitle", 100.0f, c_titleFont, 56.0f, c_gold); }

GameObject& BuildEntry(GameObject& parent)
{
    // A little air above each name, so the groups of name and licence stand apart.
    GameObject& row = Line(parent, "CreditsEntry", 88.0f);
    // The 24 above and the label's 64 add up to the row's 88; change one and the others must
    // follow.
    Label(Place("Text", row, 0.0f, 24.0f, SettingsView::c_rowWidth, 64.0f), std::string(), c_semiBoldFont, 44.0f,
          c_white);
    return row;
}

GameObject& BuildCopyright(GameObject& parent)
{
    return TextLine(parent, "CreditsCopyright", 46.0f, c_bodyFont, 32.0f, WithAlpha(c_white, 0.72f));
}

GameObject& BuildSpace(GameObject& parent) { return Line(parent, "CreditsSpace", 70.0f); }

GameObject& BuildStart(GameObject& parent)
{
    GameObject& start = Line(parent, "CreditsStart", 330.0f);
    // The title takes 260 of the row's 330, which leaves 70 before the first entry.
    GameObject& title = Place("Title", start, -60.0f, 0.0f, 1080.0f, 260.0f);
    MainMenuView::Title(title, 130.0f, 120.0f);
    return start;
}

// The list jumps back to the top only at its very end, so this blank scrolls through after the
// last line and before the jump.
GameObject& BuildEnd(GameObject& parent) { return Line(parent, "CreditsEnd", 900.0f); }

void RegisterTemplates()
{
    // These names are the defaults of the element fields in CreditsScreen; a name changed on one
    // side only leaves its rows out.
    ScreenTemplates::Register("Templates/CreditsTitle", &BuildTitle);
    ScreenTemplates::Register("Templates/CreditsEntry", &BuildEntry);
    ScreenTemplates::Register("Templates/CreditsCopyright", &BuildCopyright);
    ScreenTemplates::Register("Templates/CreditsSpace", &BuildSpace);
    ScreenTemplates::Register("Templates/CreditsStart", &BuildStart);
    ScreenTemplates::Register("Templates/CreditsEnd", &BuildEnd);
}

GameObject& Build(GameObject& menu)
{
    RegisterTemplates();
    GameObject& screen = SettingsView::Screen(menu, "Credits");
    auto& credits = screen.AddComponent<CreditsScreen>();
    SettingsView::Header(screen, credits, "ID_MENU_CREDITS", "common_back");
    SettingsView::Column(screen, 1780.0f, 0.0f);
    GameObject& footer = Place("Footer", screen, 140.0f, 1790.0f, 800.0f, 90.0f);
    Fill(footer, WithAlpha(c_ink, 0.25f), Engine::Image::c_shapePill);
    LocalisedLabel(Stretch("Text", footer), "ID_CREDITS_PLAYER_ID", c_mediumFont, 36.0f, WithAlpha(c_white, 0.85f));
    // Hidden until CreditsScreen finds a user id above 0 on entry.
    footer.SetActive(false);
    screen.SetActive(false);
    return screen;
}

} // namespace CreditsView
