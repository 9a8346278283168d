#pragma once
// Rewards: RewardService creates a reward for a user ("/reward/create") and claims a
// reward by its GUID ("/reward/award"); Reward is the reward record, also carried by
// limited-time events.
//
// Both calls run under the current user's session (none without a user service: the
// backend then refuses them). Each operation completes with its result right before its
// callback runs. A claim completes with the reward read from the answer when the request
// succeeded, and with none otherwise, together with the request's status. A creation
// completes with the answer's "guid" (empty text on failure, none when a successful answer
// has no text "guid"). Reward trees read leniently: members of another kind are skipped
// and numbers outside their field's range read as absent. The GUID is read, never
// written. Registered as "Reward" "1.0". Main thread only.

#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/services/OnlineService.h"
#include "backend/transport/RequestStatus.h"
#include "core/json/JSONValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services {

class Reward {
public:
    struct Item {
        std::int64_t Type = 0;
        std::int64_t Quantity = 0;
        std::optional<std::string> Data;

        static Item CreateFromDataTree(const Core::JSONObject& tree);
        Core::JSONObject ToDataTree() const;
    };

    const std::vector<Item>& Items() const { return m_items; }
    std::optional<std::int32_t> MinRank;
    std::optional<std::int32_t> MaxRank;
    std::optional<std::int32_t> Partition;
    std::optional<std::string> GUID;

    static std::optional<Reward> CreateFromDataTree(const Core::JSONObject* tree);
    Core::JSONObject ToDataTree() const;
    void AddItem(const Core::JSONObject& itemTree) { m_items.push_back(Item::CreateFromDataTree(itemTree)); }

private:
    std::vector<Item> m_items;
};

class RewardService : public OnlineService {
public:
    struct RewardClaimedData {
        std::optional<::Quendle::Corvane::Services::Reward> Reward;
        std::optional<::Quendle::Corvane::RequestStatus> RequestStatus;
    };
    using ClaimCallback =
        std::function<void(const std::optional<::Quendle::Corvane::RequestStatus>&, const std::optional<Reward>&)>;
    using CreateCallback = std::function<void(bool, const std::optional<std::string>&)>;
    using ClaimOperation = std::shared_ptr<AsyncCorvaneOperation<RewardClaimedData>>;
    using CreateOperation = std::shared_ptr<AsyncCorvaneOperation<std::optional<std::string>>>;

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    ClaimOperation ClaimReward(std::string_view guid, ClaimCallback onRewardClaimed = {});
    CreateOperation CreateReward(std::int64_t userId, std::int32_t amount, std::int32_t rewardItemType,
                                 Core::JSONValue rewardData, CreateCallback onRewardCreated = {});

private:
    std::shared_ptr<User> CurrentUser() const;

    std::shared_ptr<UserService> m_userService;
};

} // namespace Quendle::Corvane::Services
