#pragma once
// The newer leaderboard service: submits and reads scores of boards named by a board name
// or an event id ("/leaderboard/v1/score/{submit,get}") and of static boards named by a
// board name with an optional partition ("/leaderboard/v1/static/score/{submit,get}"),
// with flat arguments, and ScoreUtility, which sorts score lists.
//
// Every call checks, in order, that a user service exists, that its current user is
// authenticated and that a board name or an event id is given; a failed check is logged
// on the backend category, sends nothing, never calls back and answers null. Otherwise the
// operation completes with its result before the callback runs (possibly before the call
// returns). Records convert values to their fields' types: integers from numbers (a
// fraction rounded, halves to even; outside 32 bits is a failure), bools (1/0), null (0) or
// a text holding a whole number; an object or a list where a number, bool or date-time is
// expected is logged and fails the record, as does a missing required key. A read row that
// fails stays as an empty entry at its place. "reset_time" is read in one fixed culture.
// Registered as "Leaderboard" "1.1". Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "core/json/JSONValue.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services::Leaderboard {

enum class ScoreRequestType { AroundMe = 0, Leaders = 1, TopRanks = 2, User = 3, UserAndFriend = 4 };

class UserScore {
public:
    std::int32_t UserId = 0;
    std::string UserAlias;
    std::int32_t Score = 0;
    std::optional<std::int32_t> Rank;
    std::optional<std::int32_t> Partition;
    std::optional<std::int32_t> SubPartition;
    std::optional<std::string> PublicUserState;
    std::optional<std::string> ScoreMetadata;

    static std::optional<UserScore> Create(const Core::JSONObject& tree);
    std::string ToString() const;
};

class SubmissionResult {
public:
    std::string LeaderboardName;
    std::int32_t Rank = 0;
    bool IsHighScore = false;
    std::int32_t Score = 0;
    std::optional<std::int32_t> Partition;
    std::optional<std::int32_t> SubPartition;

    static std::optional<SubmissionResult> Create(const Core::JSONObject& tree);
    std::string ToString() const;
};

class LeaderboardInfo {
public:
    std::optional<std::int32_t> ResetSeconds;
    std::optional<std::chrono::sys_seconds> ResetUtcTime;
    // The same instant as the device's wall clock shows it.
    std::optional<std::chrono::local_seconds> ResetLocalTime;
    std::optional<std::int32_t> NumPartition;

    static std::optional<LeaderboardInfo> Create(const Core::JSONObject& tree);
    std::string ToString() const;
};

using ScoreRows = std::vector<std::optional<UserScore>>;

class GetScoresResult {
public:
    GetScoresResult() = default;
    GetScoresResult(ScoreRows scores, std::optional<LeaderboardInfo> info)
        : Scores(std::move(scores)), Info(std::move(info))
    {
    }
    ScoreRows Scores;
    std::optional<LeaderboardInfo> Info;

    std::string ToString() const;
};

struct ScoreUtility {
    // A sorted copy, by Score (descending or ascending); empty entries go last. Rows with
    // equal scores keep their order.
    static ScoreRows Sort(const ScoreRows& scoresList, bool sortByDesc);
};

class LeaderboardService : public OnlineService {
public:
    class RequestNotVerified : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    using SubmitCallback = std::function<void(bool, const std::optional<SubmissionResult>&)>;
    using ScoresCallback = std::function<void(bool, const ScoreRows&, const std::optional<LeaderboardInfo>&)>;
    using SubmitOperation = std::shared_ptr<AsyncCorvaneOperation<std::optional<SubmissionResult>>>;
    using ScoresOperation = std::shared_ptr<AsyncCorvaneOperation<GetScoresResult>>;

    static const std::map<ScoreRequestType, std::string_view>& RequestTypeNames();

    std::optional<std::string> ServiceURLName() const override { return "leaderboard"; }
    std::optional<std::string> ServiceVersionString() const override { return "v1"; }
    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    SubmitOperation Submit(std::int32_t score, std::string_view leaderboardName, std::optional<std::int32_t> eventId,
                           std::string_view scoreMeta, SubmitCallback onServiceCompleted = {});
    SubmitOperation SubmitStatic(std::int32_t score, std::string_view leaderboardName,
                                 std::optional<std::int32_t> partition, std::string_view scoreMeta,
                                 SubmitCallback onServiceCompleted = {});
    ScoresOperation GetScores(ScoreRequestType requestType, std::string_view leaderboardName,
                              std::optional<std::int32_t> eventId, std::optional<std::int32_t> rankPartition,
                              bool withPublicState, bool withScoreMeta, bool withUserPartition, std::int32_t numResults,
                              ScoresCallback onServiceCompleted = {});
    ScoresOperation GetScoresStatic(ScoreRequestType requestType, std::string_view leaderboardName,
                                    std::optional<std::int32_t> rankPartition, bool withPublicState, bool withScoreMeta,
                                    bool withUserPartition, std::int32_t numResults,
                                    ScoresCallback onServiceCompleted = {});

private:
    void VerifyRequest(std::string_view leaderboardName, std::optional<std::int32_t> eventId) const;
    bool Verified(std::string_view leaderboardName, std::optional<std::int32_t> eventId) const;
    SubmitOperation SendSubmit(std::string_view subPath, Core::JSONObject arguments, SubmitCallback callback);
    ScoresOperation SendGet(std::string_view subPath, Core::JSONObject arguments, ScoresCallback callback);

    std::shared_ptr<UserService> m_userService;
};

} // namespace Quendle::Corvane::Services::Leaderboard
