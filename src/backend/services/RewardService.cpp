/*
 * Converts reward records to and from JSON trees and sends the claim and create calls through
 * ServiceCall. Start has to run first, since it looks up the user service that CurrentUser reads
 * for both calls. Each call builds its argument tree, then turns the finished request into one
 * result inside a completion that captures the caller's callback and not the service. Claim
 * answers are read by Reward::CreateFromDataTree, which builds its items through
 * Item::CreateFromDataTree.
 */
#include "backend/services/RewardService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"

#include <utility>

namespace Quendle::Corvane::Services {

// Does not fail on missing members: a tree holding only "amount": 5 gives Type 0, Quantity 5 and
// no Data.
Reward::Item Reward::Item::CreateFromDataTree(const Core::JSONObject& tree)
{
    Item item;
    item.Type = AnswerReader::Integer<std::int64_t>(tree, "type").value_or(0);
    item.Quantity = AnswerReader::Integer<std::int64_t>(tree, "amount").value_or(0);
    item.Data = AnswerReader::Text(tree, "data");
    return item;
}

Core::JSONObject Reward::Item::ToDataTree() const
{
    Core::JSONObject tree;
    tree.Set("type", Core::JSONValue(Type));
    tree.Set("amount", Core::JSONValue(Quantity));
    // The "data" key is written even when there is no text, unlike the optional rank and partition
    // members of Reward, whose keys are left out.
    tree.Set("data", Data ? Core::JSONValue(*Data) : Core::JSONValue());
    return tree;
}

// Only a null tree gives no reward. An empty tree still gives one, with no items and every
// optional member unset.
std::optional<Reward> Reward::CreateFromDataTree(const Core::JSONObject* tree)
{
    if (tree == nullptr)
        return std::nullopt;
    Reward reward;
    if (const Core::JSONArray* items = AnswerReader::Array(*tree, "items")) {
        for (const Core::JSONValue& element : *items) {
            // Elements that are not objects are passed over and the rest keep their order, so a
            // list of object, number, object gives two items.
            if (const Core::JSONObject* item = element.AsObject())
                reward.AddItem(*item);
        }
    }
    reward.MinRank = AnswerReader::Integer<std::int32_t>(*tree, "lb_min_rank");
    reward.MaxRank = AnswerReader::Integer<std::int32_t>(*tree, "lb_max_rank");
    reward.Partition = AnswerReader::Integer<std::int32_t>(*tree, "lb_partition");
    reward.GUID = AnswerReader::Text(*tree, "guid");
    return reward;
}

Core::JSONObject Reward::ToDataTree() const
{
    Core::JSONObject tree;
    if (MinRank)
        tree.Set("lb_min_rank", Core::JSONValue(*MinRank));
    if (MaxRank)
        tree.Set("lb_max_rank", Core::JSONValue(*MaxRank));
    if (Partition)
        tree.Set("lb_partition", Core::JSONValue(*Partition));
    // The list is written even when it is empty.
    Core::JSONArray items;
    for (const Item& item : m_items)
        items.emplace_back(item.ToDataTree());
    tree.Set("items", Core::JSONValue(std::move(items)));
    return tree;
}

void RewardService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    // Without a service manager this stays null, and CurrentUser then answers null instead of
    // failing.
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

std::shared_ptr<User> RewardService::CurrentUser() const
{
    return m_userService ? m_userService->CurrentUser() : nullptr;
}

RewardService::ClaimOperation RewardService::ClaimReward(std::string_view guid, ClaimCallback onRewardClaimed)
{
    Core::JSONObject arguments;
    arguments.Set("guid", Core::JSONValue(guid));
    // The two flags are requiresSession and verifyMessage, in field order. The user is read at the
    // time of the call.
    const ServiceCall call{"/reward/award", CurrentUser(), true, true, std::move(arguments)};
    return call.Start<RewardClaimedData>(
        m_requestManager, [callback = std::move(onRewardClaimed)](Request& done, const ClaimOperation& operation) {
            RewardClaimedData claimed;
            // A request can succeed without data, so a good status alone does not promise a
            // reward.
            if (RequestSucceeded(done) && done.ResponseData())
                claimed.Reward = Reward::CreateFromDataTree(&*done.ResponseData());
            claimed.RequestStatus = done.Status();
            if (operation != nullptr)
                operation->Complete(claimed);
            if (callback)
                callback(claimed.RequestStatus, claimed.Reward);
        });
}

RewardService::CreateOperation RewardService::CreateReward(std::int64_t userId, std::int32_t amount,
                                                           std::int32_t rewardItemType, Core::JSONValue rewardData,
                                                           CreateCallback onRewardCreated)
{
    // These keys are not the ones Reward::ToDataTree writes, so that method cannot build this
    // tree.
    Core::JSONObject reward;
    reward.Set("user", Core::JSONValue(userId));
    reward.Set("amount", Core::JSONValue(amount));
    reward.Set("item", Core::JSONValue(rewardItemType));
    reward.Set("data", std::move(rewardData));
    Core::JSONObject arguments;
    arguments.Set("reward", Core::JSONValue(std::move(reward)));
    const ServiceCall call{"/reward/create", CurrentUser(), true, true, std::move(arguments)};
    return call.Start<std::optional<std::string>>(
        m_requestManager, [callback = std::move(onRewardCreated)](Request& done, const CreateOperation& operation) {
            // Starts as a present text so that a failed request stays distinct from a successful
            // answer without a "guid", which sets it to nullopt.
            std::optional<std::string> guid = std::string();
            const bool success = RequestSucceeded(done);
            if (success)
                guid = done.ResponseData() ? AnswerReader::Text(*done.ResponseData(), "guid") : std::nullopt;
            if (operation != nullptr)
                operation->Complete(guid);
            if (callback)
                callback(success, guid);
        });
}

} // namespace Quendle::Corvane::Services
