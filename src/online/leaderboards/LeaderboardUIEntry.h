#pragma once
// One row of the friends' leaderboard on the main menu: rank, score, alias, the row and
// name colours, and the profile picture (or its placeholder). A filled row shows its
// "active" content, an empty one its "inactive" content. The widgets are found by their
// names below the row ("Active", "Inactive", "Active/Rank", "Active/Score", "Active/Name",
// "Active/Background", "Active/Line", "Active/Picture/Image", "Active/Picture/Mask",
// "Active/Picture/Empty", "Active/RankShadow") when the template does not set them. The
// picture is the one ProfileImageManager holds for the row's player, when it has one.
// Main thread only; a scene component.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "engine/ui/Colour.h"
#include "backend/services/LeaderboardRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Social {
class FacebookRequest;
}
namespace Engine {
class GameObject;
class Image;
class Text;
} // namespace Engine

class LeaderboardUIEntry : public Engine::Component {
    ENGINE_COMPONENT(LeaderboardUIEntry, "LeaderboardUIEntry")

public:
    // The frame over the player's own picture (the other players' is the red background).
    static constexpr Engine::Colour c_frameColourPlayer = Engine::Colour::FromBytes(216, 122, 113);

    // Letters of an alias shown before it is cut with an ellipsis.
    static constexpr std::size_t c_maxAliasLength = 16;

    static void BindMembers(Engine::TypeBinder<LeaderboardUIEntry>& binder);
    // An alias as a row shows it: plain text without control characters, at most
    // c_maxAliasLength letters (a longer one ends in an ellipsis).
    static std::string ShownAlias(std::string_view alias);

    void SetScore(const std::optional<Quendle::Corvane::Services::Deprecated::V1::LeaderboardScore>& row, bool isPlayer);
    void RefreshImage(std::int64_t userId, bool isPlayer);
    void SetEmpty();

    bool m_isFirst = false;

private:
    Engine::GameObject* Node(const char* path) const;
    Engine::Text* TextAt(const char* path) const;
    Engine::Image* ImageAt(const char* path) const;
    void Show(const char* path, bool shown) const;
};

// The last row of the leaderboard panel: its button invites the player's friends on the
// social network with the SDK's own invite dialog ("COME PLAY!"), for a backend player
// signed in through the social network (signing in to the social network first when
// needed; a failed sign-in opens nothing). The dialog's answer is not followed.
class LeaderboardUpsell : public Engine::Component {
    ENGINE_COMPONENT(LeaderboardUpsell, "LeaderboardUpsell")

public:
    static constexpr std::string_view c_inviteText = "COME PLAY!";

    static void BindMembers(Engine::TypeBinder<LeaderboardUpsell>& binder);
    void OnButtonPress_InviteFriends();
    // Opens the dialog unless `login` (the sign-in it waited for, if any) is unfinished or failed.
    static void OpenInviteDialog(const Quendle::Social::FacebookRequest* login);
};
