#pragma once
// The credits screen, "Menu/Credits": the authored credits table as a list that scrolls
// upwards on its own and starts again at the top when it reaches the end, followed by the
// app's version ("v" + version, left out while the version is unknown), with a footer
// showing the player's backend user id when there is one.
//
// The table is tab-separated text with a title row: cell 0 is the row's text (a
// backslash followed by n breaks the line), cell 1 its kind: "Header", "Entry",
// "Copyright", anything else or empty a blank space row. A row with fewer than two cells
// is a space row too. It is read once (resource m_creditsAsset); the rows are made once per
// run from the stored templates named by the m_*Element fields, under the node
// m_creditsEntryParent (a path under the screen), between a start and an end element; a
// missing template leaves its rows out. Later entries scroll back to the top and refresh
// the footer. Each frame the scroll position falls by frame time x m_scrollSpeed / the
// content's height; a content without height does not move. Main thread only; a scene
// component.

#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "ui/flow/UISceneBase.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class ScrollView;
} // namespace Engine

class CreditsScreen : public UISceneBase {
    ENGINE_COMPONENT(CreditsScreen, "CreditsScreen")

public:
    enum class CreditsEntryType { Heading = 0, Entry = 1, Space = 2, Copyright = 3 };
    struct CreditsEntry {
        std::string Text;
        CreditsEntryType Type = CreditsEntryType::Space;
    };

    static void BindMembers(Engine::TypeBinder<CreditsScreen>& binder);

    // The rows of a credits table, then the version row.
    static std::vector<CreditsEntry> ParseCredits(std::string_view table, std::string_view appVersion);

    void OnScreenEntry();
    void InitialiseCreditsFromData();
    void SpawnCreditsRows();

    Engine::Handle<Engine::GameObject> m_creditsScrollObject;
    Engine::Handle<Engine::ScrollView> m_creditsScrollTransform;
    std::optional<std::vector<CreditsEntry>> m_credits;
    bool m_creditsCreated = false;
    std::string m_titleElement = "Templates/CreditsTitle";
    std::string m_entryElement = "Templates/CreditsEntry";
    std::string m_spaceElement = "Templates/CreditsSpace";
    std::string m_copyrightElement = "Templates/CreditsCopyright";
    std::string m_startElement = "Templates/CreditsStart";
    std::string m_endElement = "Templates/CreditsEnd";
    std::string m_creditsAsset = "Data/credits";
    std::string m_creditsEntryParent = "ScrollRect/Content";
    float m_scrollSpeed = 100.0f;
    std::string m_corvaneFooter = "Footer";

protected:
    void Update() override;
};
