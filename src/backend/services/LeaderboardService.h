#pragma once
// The older leaderboard service: posts a score to a named board and reads a board back, at
// the fixed paths "/leaderboards/post" and "/leaderboards/get".
//
// Every call runs under the current user's session. With no user service or no logged-in
// user a call sends nothing, never calls back and answers null. Otherwise the operation
// completes with the result record before the callback runs, possibly before the call
// returns (the connection refuses a call at once while it is not ready). Registered as
// "Leaderboard" "1.0". Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/LeaderboardRecords.h"
#include "backend/services/OnlineService.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services::Deprecated::V1 {

class LeaderboardService : public OnlineService {
public:
    enum class ScoreRequestType { All = 0, UserAndFriends = 1, TopScores = 2 };
    using ReadCallback = std::function<void(const LeaderboardReadResult&)>;
    using PostCallback = std::function<void(const LeaderboardSubmitResult&)>;
    using ReadOperation = std::shared_ptr<AsyncCorvaneOperation<LeaderboardReadResult>>;
    using PostOperation = std::shared_ptr<AsyncCorvaneOperation<LeaderboardSubmitResult>>;

    static const std::map<ScoreRequestType, std::string_view>& RequestTypeNames();

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    PostOperation PostScore(std::int64_t score, std::string_view leaderboardName, PostCallback callback);
    PostOperation PostScore(std::int64_t score, std::string_view leaderboardName,
                            const std::optional<std::string>& scoreMetaData, PostCallback callback = {});
    ReadOperation RequestLeaderboard(ScoreRequestType type, std::string_view leaderboardName, std::int32_t maxResults,
                                     ReadCallback callback);
    ReadOperation RequestLeaderboard(ScoreRequestType type, std::string_view leaderboardName, std::int32_t maxResults,
                                     bool withPublicUserState, bool withScoreMetadata, bool forceRetreiveUserPartition,
                                     ReadCallback callback = {});
    ReadOperation RequestLeaderboardRanks(const std::vector<std::int32_t>& ranksToRequest, std::string_view leaderboardName,
                                          bool withPublicUserState, bool withScoreMetaData, ReadCallback callback = {});

private:
    ReadOperation SendRead(Core::JSONObject leaderboards, ReadCallback callback);

    std::shared_ptr<UserService> m_userService;
};

} // namespace Quendle::Corvane::Services::Deprecated::V1
