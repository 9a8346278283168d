#pragma once
// The shared code space of backend failures. The client itself produces None,
// ServiceUnavailable, Unknown, HTTPUnhandled and CorvaneTimeOut; every other value comes
// from the server's error object and is passed through. ErrorName gives an enumerator's
// name (empty for a number that is no value of Error); IsErrorValue tells the values apart.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Quendle::Corvane {

enum class Error : std::int32_t {
    None = 0,
    ServiceUnavailable = 503,
    Unknown = 1000,
    InternalError = 1001,
    InvalidSession = 1100,
    ExpiredSession = 1101,
    OldAppVersion = 1150,
    InvalidFacebookToken = 1201,
    InvalidGoogleToken = 1210,
    ChallengeNotFound = 1301,
    ChallengeUpdateError = 1302,
    UserBanned = 5005,
    EmailAlreadyExists = 20001,
    LoginIncorrect = 20002,
    EmailNotRegistered = 20003,
    AuthTokenExpired = 20004,
    UserStateConflicted = 30001,
    RewardNotValid = 30010,
    RewardAlreadyClaimed = 30011,
    GameCenterAlreadyExists = 40001,
    LoginFailed = 50001,
    BindFailed = 50002,
    CreateAccountFailed = 50003,
    UpgradeAccountFailed = 50004,
    CodeNotFound = 60001,
    CodeUsed = 60002,
    CodeExpired = 60003,
    CodeBadJSON = 70001,
    MatchInvalidMatch = 80001,
    MatchInvalidLeaderboard = 80002,
    MatchInvalidOpponent = 80003,
    MatchInvalidResult = 80004,
    MatchIncorrectHost = 80005,
    LeaderboardScoreNotANumber = 100001,
    LeaderboardInvalid = 100002,
    MessagingRecipientNotExist = 110001,
    MessagingInvalidMarkRead = 110002,
    MessagingRecipientInvalid = 110003,
    AWSError = 120001,
    EventNotFound = 130001,
    HTTPUnhandled = 1000001,
    CorvaneTimeOut = 1000002,
};

inline constexpr std::size_t c_errorValueCount = 42;

std::string_view ErrorName(Error error);
bool IsErrorValue(std::int32_t value);

} // namespace Quendle::Corvane
