#pragma once
// The backend error codes this server answers with, as the game's client knows them. They
// travel as {"error":{"code":N,"message":"..."}} with HTTP status 200, the only way the
// client reads a backend code.

namespace Zindle::Server::BackendErrors {

inline constexpr int Unknown = 1000;
inline constexpr int InternalError = 1001;
inline constexpr int InvalidSession = 1100;
inline constexpr int ExpiredSession = 1101;
inline constexpr int InvalidFacebookToken = 1201;
inline constexpr int InvalidGoogleToken = 1210;
inline constexpr int LoginFailed = 50001;
inline constexpr int BindFailed = 50002;
inline constexpr int CreateAccountFailed = 50003;
inline constexpr int UpgradeAccountFailed = 50004;
inline constexpr int CodeBadJSON = 70001;
inline constexpr int LeaderboardScoreNotANumber = 100001;
inline constexpr int LeaderboardInvalid = 100002;
inline constexpr int MessagingRecipientNotExist = 110001;
inline constexpr int MessagingInvalidMarkRead = 110002;
inline constexpr int MessagingRecipientInvalid = 110003;

} // namespace Zindle::Server::BackendErrors
