/*
 * Sends score posts and board reads as one argument tree each and turns the finished request into
 * a result record. Start has to run first, because it fetches the user service that each call
 * consults. The read methods differ only in the tree they build and meet in SendRead, while the
 * short PostScore forwards to the longer one. Both sending methods end in the same way: build the
 * record, complete the operation, then run the callback if there is one.
 */
#include "backend/services/LeaderboardService.h"

#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"

#include <utility>

namespace Quendle::Corvane::Services::Deprecated::V1 {

namespace {

// Both paths take their arguments under this single member, so the builders fill only the inner
// object.
Core::JSONObject Wrap(Core::JSONObject leaderboards)
{
    Core::JSONObject arguments;
    arguments.Set("leaderboards", std::move(leaderboards));
    return arguments;
}

} // namespace

// Built at the first call and kept until the program ends, so the returned reference stays valid.
// Each ScoreRequestType needs an entry, since RequestLeaderboard looks its type up with at(),
// which throws std::out_of_range for a missing key.
const std::map<LeaderboardService::ScoreRequestType, std::string_view>& LeaderboardService::RequestTypeNames()
{
    static const std::map<ScoreRequestType, std::string_view> s_names{
        {ScoreRequestType::All, "all"}, {ScoreRequestType::UserAndFriends, "user_and_friends"},
        {ScoreRequestType::TopScores, "all_top"}};
    return s_names;
}

void LeaderboardService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    // Finds only a user service that was added to the registry before this runs; there is no later
    // lookup. Holding it by shared_ptr keeps it alive as long as this service.
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

LeaderboardService::PostOperation LeaderboardService::PostScore(std::int64_t score, std::string_view leaderboardName,
                                                                PostCallback callback)
{
    // Passing no metadata selects the longer overload, which then leaves "score_metadata" out of
    // the request.
    return PostScore(score, leaderboardName, std::nullopt, std::move(callback));
}

LeaderboardService::PostOperation LeaderboardService::PostScore(std::int64_t score, std::string_view leaderboardName,
                                                                const std::optional<std::string>& scoreMetaData,
                                                                PostCallback callback)
{
    // Tested before anything is built, so CurrentUser is asked for only while a user is
    // authenticated.
    if (!m_userService || !m_userService->IsCurrentUserAuthenticated())
        return nullptr;
    Core::JSONObject leaderboards;
    leaderboards.Set("name", Core::JSONValue(leaderboardName));
    leaderboards.Set("score", Core::JSONValue(score));
    // Empty metadata counts as none: "" and nullopt both send just the name and the score.
    if (scoreMetaData && !scoreMetaData->empty())
        leaderboards.Set("score_metadata", Core::JSONValue(*scoreMetaData));
    const ServiceCall call{"/leaderboards/post", m_userService->CurrentUser(), true, true, Wrap(std::move(leaderboards))};
    // The lambda owns the callback, because the answer may come after this method has returned,
    // and it captures nothing of the service itself.
    return call.Start<LeaderboardSubmitResult>(
        m_requestManager,
        [callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<LeaderboardSubmitResult>>& operation) {
            // The record is a local of the lambda, so a callback must copy whatever it wants to
            // keep. A failed post arrives the same way, with Error set.
            LeaderboardSubmitResult result;
            result.Read(done);
            if (operation != nullptr)
                operation->Complete(result);
            if (callback)
                callback(result);
        });
}

LeaderboardService::ReadOperation LeaderboardService::RequestLeaderboard(ScoreRequestType type,
                                                                         std::string_view leaderboardName,
                                                                         std::int32_t maxResults, ReadCallback callback)
{
    // The short form asks for no public states, no score metadata and no forced partition.
    return RequestLeaderboard(type, leaderboardName, maxResults, false, false, false, std::move(callback));
}

LeaderboardService::ReadOperation LeaderboardService::RequestLeaderboard(ScoreRequestType type,
                                                                         std::string_view leaderboardName,
                                                                         std::int32_t maxResults, bool withPublicUserState,
                                                                         bool withScoreMetadata,
                                                                         bool forceRetreiveUserPartition,
                                                                         ReadCallback callback)
{
    // The three flags are neighbouring bools in the parameter list, in another order than they are
    // set here, so a swapped argument compiles silently. maxResults goes out as given, zero and
    // negative values included.
    Core::JSONObject leaderboards;
    leaderboards.Set("name", Core::JSONValue(leaderboardName));
    // The type travels as text, not as its enum number: TopScores is sent as "all_top".
    leaderboards.Set("type", Core::JSONValue(RequestTypeNames().at(type)));
    leaderboards.Set("max_results", Core::JSONValue(maxResults));
    leaderboards.Set("with_states", Core::JSONValue(withPublicUserState));
    leaderboards.Set("force_get_partition", Core::JSONValue(forceRetreiveUserPartition));
    leaderboards.Set("score_metadata", Core::JSONValue(withScoreMetadata));
    return SendRead(std::move(leaderboards), std::move(callback));
}

// Reads chosen ranks through the same path and into the same result type as a whole board. This
// tree has "ranks" in place of "max_results" and carries no "force_get_partition".
LeaderboardService::ReadOperation LeaderboardService::RequestLeaderboardRanks(const std::vector<std::int32_t>& ranksToRequest,
                                                                              std::string_view leaderboardName,
                                                                              bool withPublicUserState,
                                                                              bool withScoreMetaData, ReadCallback callback)
{
    Core::JSONObject leaderboards;
    leaderboards.Set("name", Core::JSONValue(leaderboardName));
    leaderboards.Set("type", Core::JSONValue("ranks"));
    leaderboards.Set("with_states", Core::JSONValue(withPublicUserState));
    leaderboards.Set("score_metadata", Core::JSONValue(withScoreMetaData));
    Core::JSONArray ranks;
    // Ranks keep their order and duplicates, so {1, 5, 5} is sent as three entries; an empty
    // vector sends an empty list.
    for (const std::int32_t rank : ranksToRequest)
        ranks.emplace_back(rank);
    leaderboards.Set("ranks", Core::JSONValue(std::move(ranks)));
    return SendRead(std::move(leaderboards), std::move(callback));
}

// The one place where reads are sent. The login test sits here, after the caller has built its
// tree, so a read without a user wastes that tree but sends nothing.
LeaderboardService::ReadOperation LeaderboardService::SendRead(Core::JSONObject leaderboards, ReadCallback callback)
{
    if (!m_userService || !m_userService->IsCurrentUserAuthenticated())
        return nullptr;
    const ServiceCall call{"/leaderboards/get", m_userService->CurrentUser(), true, true, Wrap(std::move(leaderboards))};
    return call.Start<LeaderboardReadResult>(
        m_requestManager,
        [callback = std::move(callback)](Request& done, const std::shared_ptr<AsyncCorvaneOperation<LeaderboardReadResult>>& operation) {
            // The constructor yields a record for failures too: Error then carries the request's
            // status and the scores are empty.
            const LeaderboardReadResult result(done);
            if (operation != nullptr)
                operation->Complete(result);
            if (callback)
                callback(result);
        });
}

} // namespace Quendle::Corvane::Services::Deprecated::V1
