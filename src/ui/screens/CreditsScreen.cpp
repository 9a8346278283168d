/*
 * Loads a tab-separated table, turns each of its lines into a typed entry, spawns one template row
 * per entry and scrolls the result. OnScreenEntry drives the set-up: it loads the table while
 * m_credits is unset, resolves the scroll handles and spawns the rows once, then rewinds the view
 * and refreshes the footer. Update reads the handles filled there, so it moves nothing before the
 * first entry.
 */
#include "ui/screens/CreditsScreen.h"

#include "core/platform/Parameters.h"
#include "engine/assets/Resources.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "online/profile/ProfileManager.h"
#include "text/data/TSVFileReader.h"
#include "text/localisation/UI/LocaliseText.h"
#include "ui/flow/ScreenTemplates.h"

#include <algorithm>
#include <cmath>

namespace {

CreditsScreen::CreditsEntryType TypeOf(std::string_view cell)
{
    using Type = CreditsScreen::CreditsEntryType;
    // The match is exact, so "header" in lower case is not a heading and falls through to Space.
    if (cell == "Header")
        return Type::Heading;
    if (cell == "Entry")
        return Type::Entry;
    if (cell == "Copyright")
        return Type::Copyright;
    return Type::Space;
}

// A backslash followed by n becomes a line break.
std::string WithLineBreaks(std::string text)
{
    // The break is one character where the mark was two, so at + 1 is the first character not yet
    // looked at. In a\nb the mark is found at 1 and the search goes on at 2, on the b.
    for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

} // namespace

void CreditsScreen::BindMembers(Engine::TypeBinder<CreditsScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Field("m_titleElement", &CreditsScreen::m_titleElement);
    binder.Field("m_entryElement", &CreditsScreen::m_entryElement);
    binder.Field("m_spaceElement", &CreditsScreen::m_spaceElement);
    binder.Field("m_copyrightElement", &CreditsScreen::m_copyrightElement);
    binder.Field("m_startElement", &CreditsScreen::m_startElement);
    binder.Field("m_endElement", &CreditsScreen::m_endElement);
    binder.Field("m_creditsAsset", &CreditsScreen::m_creditsAsset);
    binder.Field("m_creditsEntryParent", &CreditsScreen::m_creditsEntryParent);
    binder.Field("m_scrollSpeed", &CreditsScreen::m_scrollSpeed);
    binder.Field("m_corvaneFooter", &CreditsScreen::m_corvaneFooter);
}

std::vector<CreditsScreen::CreditsEntry> CreditsScreen::ParseCredits(std::string_view table, std::string_view appVersion)
{
    std::vector<CreditsEntry> entries;
    const Data::TSVFileReader reader(table, true);
    for (int row = 0; row < reader.NumRows(); ++row) {
        // A new entry is already a Space, so a row whose kind cell is missing keeps that type even
        // if it has text.
        CreditsEntry entry;
        const int cells = reader.GetRowColumnCount(row);
        if (cells > 0)
            entry.Text = reader.GetString(row, 0);
        if (cells > 1)
            entry.Type = TypeOf(reader.GetString(row, 1));
        entries.push_back(std::move(entry));
    }
    // The version is an ordinary Entry, drawn with the same template as the names: version 1.2
    // gives the text "v1.2".
    if (appVersion != Quendle::Core::Parameters::UnknownParamString)
        entries.push_back({"v" + std::string(appVersion), CreditsEntryType::Entry});
    return entries;
}

void CreditsScreen::InitialiseCreditsFromData()
{
    const std::optional<std::string> table = Engine::Resources::LoadText(m_creditsAsset);
    if (!table) {
        Engine::Console::Warning("Credits: no credits table \"" + m_creditsAsset + "\".");
        return;
    }
    // A table that yields no entries still sets m_credits, which tells "loaded but empty" apart
    // from "not loaded" and stops a second load.
    m_credits = ParseCredits(*table, Quendle::Core::Parameters::AppVersion());
}

void CreditsScreen::SpawnCreditsRows()
{
    Engine::GameObject* parent = gameObject().Find(m_creditsEntryParent);
    if (parent == nullptr)
        return;
    // Returns null for an empty name or when the instantiation gives nothing, so callers must
    // check before using the row. The scale is reset to 1 whatever the new row came with.
    const auto make = [parent](const std::string& name) -> Engine::GameObject* {
        if (name.empty())
            return nullptr;
        Engine::GameObject* row = ScreenTemplates::Instantiate(name, *parent);
        if (row != nullptr)
            row->transform().localScale = {1.0f, 1.0f, 1.0f};
        return row;
    };
    make(m_startElement);
    // With no table loaded this walks an empty list, so the start and end elements are still made.
    for (const CreditsEntry& entry : m_credits.value_or(std::vector<CreditsEntry>{})) {
        const std::string* name = &m_spaceElement;
        switch (entry.Type) {
        case CreditsEntryType::Heading: name = &m_titleElement; break;
        case CreditsEntryType::Entry: name = &m_entryElement; break;
        case CreditsEntryType::Copyright: name = &m_copyrightElement; break;
        case CreditsEntryType::Space: break;
        }
        Engine::GameObject* row = make(*name);
        // A space row is finished once it exists; text in its table cell is never shown.
        if (row == nullptr || entry.Type == CreditsEntryType::Space)
            continue;
        // The template has to offer a child named "Text" with a Text component, otherwise the row
        // stays as the template made it.
        Engine::GameObject* textNode = row->Find("Text");
        Engine::Text* text = textNode != nullptr ? textNode->GetComponent<Engine::Text>() : nullptr;
        if (text == nullptr)
            continue;
        const std::string shown = WithLineBreaks(entry.Text);
        text->SetText(shown);
        // A row of several lines grows by the template's height for each further line.
        const auto lines = static_cast<float>(1 + std::count(shown.begin(), shown.end(), '\n'));
        // One-line rows keep the template's own preferred height. A row 88 high whose text has one
        // break counts 2 lines and asks for 176.
        if (auto* layout = row->GetComponent<Engine::LayoutElement>(); layout != nullptr && lines > 1.0f) {
            const float height = Engine::RectTransform::SizeOf(*row).y;
            layout->SetPreferredHeight(height * lines);
        }
    }
    make(m_endElement);
}

void CreditsScreen::OnScreenEntry()
{
    if (!m_credits)
        InitialiseCreditsFromData();
    if (!m_creditsCreated) {
        m_creditsScrollObject = gameObject().Find("ScrollRect");
        if (Engine::GameObject* scroll = m_creditsScrollObject.Get())
            m_creditsScrollTransform = scroll->GetComponent<Engine::ScrollView>();
        SpawnCreditsRows();
        m_creditsCreated = true;
    }
    // Position 1 is the top of the list and 0 the bottom; this runs on each entry, not just the
    // first.
    if (Engine::ScrollView* view = m_creditsScrollTransform.Get())
        view->SetVerticalNormalisedPosition(1.0f);

    Engine::GameObject* footer = m_corvaneFooter.empty() ? nullptr : gameObject().Find(m_corvaneFooter);
    if (footer == nullptr)
        return;
    // The inherited pointer wins over the singleton. With neither, the id is 0 and the footer is
    // hidden.
    const ProfileManager* profile = profile_manager != nullptr ? profile_manager : ProfileManager::Instance();
    const std::int64_t id = profile != nullptr ? profile->GetUserID() : 0;
    footer->SetActive(id > 0);
    Engine::GameObject* text = footer->Find("Text");
    using Quendle::Localisation::UI::LocaliseText;
    if (auto* label = text != nullptr ? text->GetComponent<LocaliseText>() : nullptr) {
        // The label keeps its key and only gets the id as its parameter; Localise then follows,
        // once both are in place.
        label->SetText(label->Key(), Quendle::Localisation::ParameterList{id});
        label->Localise();
    }
}

void CreditsScreen::Update()
{
    Engine::ScrollView* view = m_creditsScrollTransform.Get();
    if (m_creditsScrollObject.Get() != nullptr && view != nullptr && view->content() != nullptr) {
        const float height = Engine::RectTransform::SizeOf(view->content()->gameObject()).y;
        if (height > 0.0f && std::isfinite(height)) {
            // The position is a fraction of the scroll range, so dividing by the height makes
            // longer lists take longer. With height 2000, speed 100 and a frame of 0.02 s the step
            // is 0.001, about 1000 frames from top to bottom. The current position is read back
            // from the view, so the scroll goes on from wherever the view stands.
            float position = view->VerticalNormalisedPosition() -
                             (1.0f / height) * static_cast<float>(Engine::Time::deltaTime()) * m_scrollSpeed;
            if (position <= 0.0f)
                position = 1.0f;
            view->SetVerticalNormalisedPosition(position);
        }
    }
    // The base update runs every frame, also when there is no view to scroll.
    UISceneBase::Update();
}
