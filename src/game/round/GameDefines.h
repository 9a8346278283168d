#pragma once
// Game-wide enumerations and fixed values: the round's mode, the two leaderboards, the
// invite string ids, the leaderboard row colours and minimum and the letter alphabets (the
// games-service leaderboard id sits with the score report, StatsScoreOutlet::GPGLeaderboardID).
// Plain constants; any thread.

#include "engine/ui/Colour.h"

#include <cstdint>
#include <string_view>

struct GameDefines {
    enum class EGameMode : std::int32_t { NotSet = 0, Normal = 1 };
    // Which leaderboard a score goes to.
    enum class ELeaderboard : std::int32_t { Normal = 0, Watch = 1 };

    static constexpr std::string_view FacebookInviteMessageText = "ID_FACEBOOK_INVITE_MESSAGE_TEXT";
    static constexpr std::string_view FacebookInviteMessageTitle = "ID_FACEBOOK_INVITE_DIALOG_TITLE";
    static constexpr int MinimumNumberOfLeaderboardUsers = 1;
    static constexpr Engine::Colour LeaderboardTextColourNormal{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr Engine::Colour LeaderboardTextColourFirst = Engine::Colour::FromBytes(252, 178, 43);
    static constexpr Engine::Colour LeaderboardBGColourNormal{1.0f, 1.0f, 1.0f, 0.0f};
    static constexpr Engine::Colour LeaderboardBGColourPlayer{1.0f, 1.0f, 1.0f, 0.3f};
    static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static constexpr std::string_view Accents = "ÁÉÍÓÚ";
};
