/*
 * Turns backend error codes into their names through one fixed table, and uses the same table to
 * tell whether a number is a known code. Both functions only read constant data, so the table is
 * the single place that decides what counts as known.
 */
#include "backend/transport/Error.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Quendle::Corvane {
namespace {

// Needs one row for each enumerator, 42 in all. Too many rows fail to compile, but missing ones do
// not: the array fills up with rows of Error::None and an empty name, and the code left out then
// counts as unknown.
constexpr std::array<std::pair<Error, std::string_view>, c_errorValueCount> c_names = {{
    {Error::None, "None"},
    {Error::ServiceUnavailable, "ServiceUnavailable"},
    {Error::Unknown, "Unknown"},
    {Error::InternalError, "InternalError"},
    {Error::InvalidSession, "InvalidSession"},
    {Error::ExpiredSession, "ExpiredSession"},
    {Error::OldAppVersion, "OldAppVersion"},
    {Error::InvalidFacebookToken, "InvalidFacebookToken"},
    {Error::InvalidGoogleToken, "InvalidGoogleToken"},
    {Error::ChallengeNotFound, "ChallengeNotFound"},
    {Error::ChallengeUpdateError, "ChallengeUpdateError"},
    {Error::UserBanned, "UserBanned"},
    {Error::EmailAlreadyExists, "EmailAlreadyExists"},
    {Error::LoginIncorrect, "LoginIncorrect"},
    {Error::EmailNotRegistered, "EmailNotRegistered"},
    {Error::AuthTokenExpired, "AuthTokenExpired"},
    {Error::UserStateConflicted, "UserStateConflicted"},
    {Error::RewardNotValid, "RewardNotValid"},
    {Error::RewardAlreadyClaimed, "RewardAlreadyClaimed"},
    {Error::GameCenterAlreadyExists, "GameCenterAlreadyExists"},
    {Error::LoginFailed, "LoginFailed"},
    {Error::BindFailed, "BindFailed"},
    {Error::CreateAccountFailed, "CreateAccountFailed"},
    {Error::UpgradeAccountFailed, "UpgradeAccountFailed"},
    {Error::CodeNotFound, "CodeNotFound"},
    {Error::CodeUsed, "CodeUsed"},
    {Error::CodeExpired, "CodeExpired"},
    {Error::CodeBadJSON, "CodeBadJSON"},
    {Error::MatchInvalidMatch, "MatchInvalidMatch"},
    {Error::MatchInvalidLeaderboard, "MatchInvalidLeaderboard"},
    {Error::MatchInvalidOpponent, "MatchInvalidOpponent"},
    {Error::MatchInvalidResult, "MatchInvalidResult"},
    {Error::MatchIncorrectHost, "MatchIncorrectHost"},
    {Error::LeaderboardScoreNotANumber, "LeaderboardScoreNotANumber"},
    {Error::LeaderboardInvalid, "LeaderboardInvalid"},
    {Error::MessagingRecipientNotExist, "MessagingRecipientNotExist"},
    {Error::MessagingInvalidMarkRead, "MessagingInvalidMarkRead"},
    {Error::MessagingRecipientInvalid, "MessagingRecipientInvalid"},
    {Error::AWSError, "AWSError"},
    {Error::EventNotFound, "EventNotFound"},
    {Error::HTTPUnhandled, "HTTPUnhandled"},
    {Error::CorvaneTimeOut, "CorvaneTimeOut"},
}};

} // namespace

std::string_view ErrorName(Error error)
{
    // A linear search that takes the first match, so the order of the rows matters only if a code
    // appears twice.
    const auto found = std::find_if(c_names.begin(), c_names.end(), [error](const auto& entry) { return entry.first == error; });
    // The view points at a string literal and stays valid for the whole run of the program.
    return found != c_names.end() ? found->second : std::string_view();
}

// The cast is defined for every 32-bit number because the enum has a fixed underlying type. So
// 1150 finds "OldAppVersion" and gives true, while 1151 finds no row, gets an empty name and gives
// false. This relies on no row having an empty name.
bool IsErrorValue(std::int32_t value) { return !ErrorName(static_cast<Error>(value)).empty(); }

} // namespace Quendle::Corvane
