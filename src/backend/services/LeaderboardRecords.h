#pragma once
// The records of the older leaderboard service: one row of a read, the result of a read
// and the result of a post, with the readers that build them from an answer.
//
// A row needs an object with the numbers "user_id", "score" and "rank" and the text
// "alias"; "partition" (its low 16 bits), "public_state" and "score_metadata" are
// optional, and a value of another kind counts as absent. A read skips the rows it cannot
// read and keeps the rest in answer order. "meta" gives the reset time only when both
// "reset_time" (read in one fixed culture: ISO 8601 or "yyyy-MM-dd HH:mm:ss", no zone
// meaning UTC) and "reset_seconds" are there. A post stops at its first bad submission and
// reports "Bad Data on Leaderboard Response!" (Unknown, HTTP -1), as it does when a
// successful answer has no "submissions" list. Small value types.

#include "backend/transport/Request.h"
#include "backend/transport/RequestStatus.h"
#include "core/json/JSONValue.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane::Services::Deprecated::V1 {

using TimePoint = std::chrono::sys_seconds;

struct LeaderboardScore {
    std::int64_t UserID = 0;
    std::int64_t Score = 0;
    std::string Alias;
    std::int64_t Rank = 0;
    std::optional<std::string> PublicUserState;
    std::optional<std::int16_t> Partition;
    std::optional<std::string> ScoreMetaData;

    std::string ToString() const;
    friend bool operator==(const LeaderboardScore&, const LeaderboardScore&) = default;
};

class LeaderboardReadResult {
public:
    static constexpr TimePoint c_noResetTime = TimePoint::max();

    LeaderboardReadResult() = default;
    // Reads the rows and the board data of a successful answer; Error is the request's status.
    LeaderboardReadResult(const Request& request);

    bool AddScore(const Core::JSONValue& element);

    std::optional<RequestStatus> Error;
    const std::vector<LeaderboardScore>& Scores() const { return m_scores; }
    void SetScores(std::vector<LeaderboardScore> scores) { m_scores = std::move(scores); }
    TimePoint ResetTime = c_noResetTime;
    std::int64_t ResetSeconds = 0;
    std::optional<std::int16_t> NumPartitions;
    bool IsExpired = false;
    std::optional<std::int16_t> UserPartition;

private:
    void ReadMeta(const Core::JSONObject& meta);

    std::vector<LeaderboardScore> m_scores;
};

class LeaderboardSubmitResult {
public:
    struct Submission {
        std::string Name;
        bool IsHighScore = false;
        std::int64_t Rank = 0;
        std::int64_t HighestScore = 0;
        std::optional<std::int16_t> Partition;
    };

    static constexpr std::string_view c_badData = "Bad Data on Leaderboard Response!";

    LeaderboardSubmitResult() = default;
    virtual ~LeaderboardSubmitResult() = default;

    // Fills the result from a finished post.
    void Read(const Request& request);
    bool AddSubmission(const Core::JSONValue& element);

    std::optional<RequestStatus> Error;
    const std::vector<Submission>& Submissions() const { return m_submissions; }

private:
    std::vector<Submission> m_submissions;
};

// Reads a date and time in the one culture the backend writes; none when it does not read.
std::optional<TimePoint> ParseInvariantDateTime(std::string_view text);

} // namespace Quendle::Corvane::Services::Deprecated::V1
