#pragma once
// Public texts of players: PublicUserStateService writes the current user's public text
// ("/public/user/state/update") and reads the texts of any list of user ids
// ("/public/user/state/get", no session), caching every text it saw with the time it was
// written here (real seconds since start). The cache only grows. A fetch for the current
// user without one sends nothing and answers null. Registered as "PublicUserState" "1.0".
// Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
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

namespace Quendle::Corvane::Services {

struct PublicUserState {
    std::int64_t UserID = 0;
    std::string State;
    double LastReadTime = 0.0;

    double TimeSinceLastRead() const;
    std::string ToString() const;
};

class PublicUserStateService : public OnlineService {
public:
    static constexpr std::string_view UpdateURL = "/public/user/state/update";
    static constexpr std::string_view GetURL = "/public/user/state/get";

    using StatesList = std::optional<std::vector<PublicUserState>>;
    using UpdateCallback = std::function<void(bool)>;
    using FetchCallback = std::function<void(bool, const StatesList&)>;
    using UpdateOperation = std::shared_ptr<AsyncCorvaneOperation<bool>>;
    using FetchOperation = std::shared_ptr<AsyncCorvaneOperation<StatesList>>;

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    std::optional<PublicUserState> GetState(std::int64_t userID) const;
    std::optional<PublicUserState> GetCurrentUserState() const;

    UpdateOperation SetCurrentUserState(std::string_view newUserState, UpdateCallback onCompleteCallback = {});
    FetchOperation FetchCurrentUserState(FetchCallback onStateRetrieved = {});
    FetchOperation FetchStates(const std::vector<std::int64_t>& userIDs, FetchCallback onStatesRetrieved = {});

private:
    PublicUserState& Remember(std::int64_t userID, std::string state);

    std::shared_ptr<UserService> m_userService;
    std::map<std::int64_t, PublicUserState> m_cache;
};

} // namespace Quendle::Corvane::Services
