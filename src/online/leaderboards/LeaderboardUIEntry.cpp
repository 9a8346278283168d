/*
 * Fills one leaderboard row from a score record and opens the social network's invite dialog from
 * the panel's button. SetScore switches the row between its two halves, writes texts and colours,
 * and hands the player's id to RefreshImage, which asks ProfileImageManager for a finished picture
 * and shows the placeholder while there is none. Widgets are looked up by path at each use and a
 * path that finds nothing is skipped, so no widget pointer is kept between calls. An invite goes
 * from the button press, through a sign-in when needed, to OpenInviteDialog.
 */
#include "online/leaderboards/LeaderboardUIEntry.h"

#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/CoreObjectManager.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Colour.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/round/GameDefines.h"
#include "online/leaderboards/ProfileImageManager.h"
#include "ui/flow/BackgroundScript.h"
#include "online/social/FacebookManager.h"
#include "ui/audio/AudioController.h"

#include <string>

void LeaderboardUIEntry::BindMembers(Engine::TypeBinder<LeaderboardUIEntry>& binder)
{
    binder.Field("m_isFirst", &LeaderboardUIEntry::m_isFirst);
}

Engine::GameObject* LeaderboardUIEntry::Node(const char* path) const { return gameObject().Find(path); }

Engine::Text* LeaderboardUIEntry::TextAt(const char* path) const
{
    Engine::GameObject* node = Node(path);
    return node != nullptr ? node->GetComponent<Engine::Text>() : nullptr;
}

Engine::Image* LeaderboardUIEntry::ImageAt(const char* path) const
{
    Engine::GameObject* node = Node(path);
    return node != nullptr ? node->GetComponent<Engine::Image>() : nullptr;
}

void LeaderboardUIEntry::Show(const char* path, bool shown) const
{
    if (Engine::GameObject* node = Node(path))
        node->SetActive(shown);
}

// Walks the UTF-8 bytes one code point at a time, so the limit counts code points and not bytes.
// Sixteen of them pass unchanged; with a seventeenth the result is the first fifteen and an
// ellipsis, which is sixteen again.
std::string LeaderboardUIEntry::ShownAlias(std::string_view alias)
{
    std::string shown;
    std::size_t points = 0;
    for (std::size_t at = 0; at < alias.size();) {
        const auto lead = static_cast<unsigned char>(alias[at]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Control characters are dropped before the length check, so they neither count towards
        // the limit nor cause a cut.
        if (lead < 0x20 || lead == 0x7f) {
            ++at;
            continue;
        }
        if (points == c_maxAliasLength) {
            // One more would not fit: the last shown letter gives way to an ellipsis.
            std::size_t cut = shown.size();
            // Steps back over continuation bytes to just after the lead byte, which the resize
            // then drops too. If a 20-byte string ends in the letter C3 A9, cut goes from 20 to 19
            // and the string shrinks to 18, so no half letter stays.
            while (cut > 0 && (static_cast<unsigned char>(shown[cut - 1]) & 0xC0) == 0x80)
                --cut;
            shown.resize(cut > 0 ? cut - 1 : 0);
            shown += "\u2026";
            return shown;
        }
        // A sequence broken off at the end of the alias is taken as far as it goes; at then passes
        // the size and the loop ends.
        shown.append(alias.substr(at, std::min(length, alias.size() - at)));
        ++points;
        at += length;
    }
    return shown;
}

void LeaderboardUIEntry::SetScore(const std::optional<Quendle::Corvane::Services::Deprecated::V1::LeaderboardScore>& row, bool isPlayer)
{
    Show("Active", row.has_value());
    Show("Inactive", !row.has_value());
    // The old texts stay in the hidden half and are overwritten by the next filled row.
    if (!row)
        return;
    if (Engine::Text* rank = TextAt("Active/Rank"))
        rank->SetText(std::to_string(row->Rank));
    if (Engine::Text* score = TextAt("Active/Score"))
        score->SetText(std::to_string(row->Score));
    if (Engine::Text* name = TextAt("Active/Name")) {
        // Another player chose the alias: it is shown as it is, never read as markup.
        name->SetRichText(false);
        name->SetText(ShownAlias(row->Alias));
        name->SetColour(m_isFirst ? GameDefines::LeaderboardTextColourFirst : GameDefines::LeaderboardTextColourNormal);
    }
    if (Engine::Image* background = ImageAt("Active/Background"))
        background->SetColour(isPlayer ? GameDefines::LeaderboardBGColourPlayer : GameDefines::LeaderboardBGColourNormal);
    // Depends on the rank alone; m_isFirst affects just the name colour.
    Show("Active/Line", row->Rank != 0);
    RefreshImage(row->UserID, isPlayer);
}

// Sets the picture, its mask, the rank shadow and the placeholder on each call, so a row reused
// for another player does not keep the former picture. The id becomes a double because the manager
// looks its pictures up by double.
void LeaderboardUIEntry::RefreshImage(std::int64_t userId, bool isPlayer)
{
    const ProfileImageManager* pictures = ProfileImageManager::Exists() ? ProfileImageManager::Instance() : nullptr;
    const std::optional<std::string> sprite =
        pictures != nullptr ? pictures->GetFacebookProfileImage(static_cast<double>(userId)) : std::nullopt;
    Show("Active/Picture/Image", sprite.has_value());
    Show("Active/Picture/Mask", sprite.has_value());
    Show("Active/RankShadow", sprite.has_value());
    Show("Active/Picture/Empty", !sprite.has_value());
    if (!sprite)
        return;
    if (Engine::Image* image = ImageAt("Active/Picture/Image")) {
        image->SetSprite(*sprite);
        image->SetColour(Engine::Colour{1.0f, 1.0f, 1.0f, 1.0f});
    }
    if (Engine::Image* frame = ImageAt("Active/Picture/Mask"))
        frame->SetColour(isPlayer ? c_frameColourPlayer : BackgroundScript::bg_colour_red);
}

void LeaderboardUIEntry::SetEmpty()
{
    Show("Inactive", true);
    Show("Active", false);
}

void LeaderboardUpsell::BindMembers(Engine::TypeBinder<LeaderboardUpsell>& binder)
{
    binder.Method("OnButtonPress_InviteFriends", &LeaderboardUpsell::OnButtonPress_InviteFriends);
}

void LeaderboardUpsell::OnButtonPress_InviteFriends()
{
    ProfileImageManager::LogAccessToken("Invite Friend : ");
    if (AudioController* audio = AudioController::Instance())
        audio->PlayMenuButtonClick();
    // This text and the two below are information about the normal path; despite their wording
    // they report no failure.
    Engine::Console::Info("invite Friends error: facebook invite clicked");

    const Quendle::Corvane::IOnlineServiceManager* services = Quendle::Corvane::CoreObjectManager::ServiceManager();
    const auto users = services != nullptr ? services->GetService<Quendle::Corvane::UserService>() : nullptr;
    const auto& user = users != nullptr ? users->CurrentUser() : nullptr;
    if (user == nullptr || user->PrimaryType() != Quendle::Corvane::AuthType::Facebook)
        return;
    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    if (facebook == nullptr)
        return;
    if (facebook->IsLoggedIn()) {
        Engine::Console::Info("invite Friends error: logged in inviting friend");
        OpenInviteDialog(nullptr);
        return;
    }
    Engine::Console::Info("invite Friends error: not logged in, logging in");
    // Captures nothing of this component, so the answer may come after the row is gone.
    facebook->Login([](Quendle::Social::FacebookRequest* request) { OpenInviteDialog(request); });
}

void LeaderboardUpsell::OpenInviteDialog(const Quendle::Social::FacebookRequest* login)
{
    // Null comes from the path that was already signed in, so it does not stop the dialog.
    if (login != nullptr && (!login->IsComplete() || login->IsErrored()))
        return;
    // Looked up again because the sign-in answer can come long after the button press.
    Quendle::Social::FacebookManager* facebook = Quendle::Social::FacebookManager::Instance();
    if (facebook == nullptr)
        return;
    Quendle::Social::FacebookAppRequestDialog dialog;
    dialog.shape = Quendle::Social::FacebookAppRequestDialog::Shape::UnTyped;
    dialog.message = std::string(c_inviteText);
    dialog.title = std::string(c_inviteText);
    // The dialog's answer is not followed.
    facebook->Sdk().AppRequest(dialog, [](std::shared_ptr<const Quendle::Social::FacebookResult>) {});
}
