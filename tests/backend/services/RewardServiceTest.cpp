/*
 * Checks RewardService from two sides and its Reward record on its own. The live fixture talks to
 * a running server, where a reward is created, claimed and then refused in several ways. The test
 * on FakeBackend supplies the answers itself, which lets it read the exact arguments sent and try
 * an answer the server has no reason to give. In both, the services must be added and started
 * before the first call.
 */
#include "backend/services/RewardService.h"

#include "backend/login/UserService.h"
#include "core/json/JSON.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/backend/services/LiveServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quendle::Corvane::Services {
namespace {

// Text that is not an object fails the test but yields an empty object, so the caller can go on
// without a null check.
Core::JSONObject Tree(std::string_view json)
{
    const Core::JSONValue value = Core::JSON::Deserialise(json);
    EXPECT_TRUE(value.AsObject()) << json;
    return value.AsObject() != nullptr ? *value.AsObject() : Core::JSONObject();
}

// A tree that cannot be written becomes "?", which fails the comparison instead of throwing.
std::string Text(const Core::JSONObject& tree)
{
    return Core::JSON::Serialise(Core::JSONValue(tree)).value_or("?");
}

class RewardServiceLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start shows its own error and not a row of later ones.
        ASSERT_TRUE(m_backend.server.IsRunning()) << m_backend.server.Error();
        m_backend.AddService(m_users);
        m_backend.AddService(m_rewards);
        m_backend.StartServices();
        // The tests take the id of the current user, so a player has to be logged in first.
        ASSERT_TRUE(m_backend.NewPlayer(*m_users));
    }

    ZindleTesting::LiveServices m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<RewardService> m_rewards = std::make_shared<RewardService>();
};

TEST_F(RewardServiceLiveTest, ARewardIsCreatedThenClaimedOnce)
{
    const std::int64_t me = m_users->CurrentUser()->CorvaneID;
    std::optional<std::string> created;
    bool success = false;
    // The amount comes before the item type: 3 pieces of item 2, as the claimed reward shows
    // below.
    auto create = m_rewards->CreateReward(me, 3, 2, Core::JSONValue("gems"), [&](bool ok, const auto& guid) {
        success = ok;
        created = guid;
    });
    ASSERT_TRUE(m_backend.Await(create));
    ASSERT_TRUE(success && created && !created->empty());
    // The finished operation holds the same guid that the callback received.
    EXPECT_EQ(create->Data(), created);

    std::optional<Reward> claimed;
    auto claim = m_rewards->ClaimReward(*created, [&](const auto&, const std::optional<Reward>& reward) { claimed = reward; });
    ASSERT_TRUE(m_backend.Await(claim));
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->GUID, created);
    ASSERT_EQ(claimed->Items().size(), 1u);
    EXPECT_EQ(claimed->Items()[0].Type, 2);
    EXPECT_EQ(claimed->Items()[0].Quantity, 3);
    EXPECT_EQ(claimed->Items()[0].Data, "gems");

    struct Case {
        const char* name;
        // A function and not a finished request, so each call goes out only when the loop reaches
        // it, after the one before has been answered.
        std::function<std::shared_ptr<const Request>()> call;
        Error expected;
    };
    // The first case depends on the claim above having succeeded.
    const Case cases[] = {
        {"claimed twice", [&] { return m_rewards->ClaimReward(*created)->Request(); }, Error::RewardAlreadyClaimed},
        {"unknown guid", [&] { return m_rewards->ClaimReward("no-such-reward")->Request(); }, Error::RewardNotValid},
        {"another player", [&] { return m_rewards->CreateReward(me + 1000, 1, 1, {})->Request(); }, Error::RewardNotValid},
        {"no amount", [&] { return m_rewards->CreateReward(me, 0, 1, {})->Request(); }, Error::RewardNotValid},
    };
    for (const Case& c : cases) {
        const auto request = c.call();
        ASSERT_TRUE(m_backend.frames.Until([&] { return request->IsComplete(); })) << c.name;
        // A request that went well has no status, so this also catches a call that was wrongly
        // accepted.
        ASSERT_TRUE(request->Status()) << c.name;
        EXPECT_EQ(request->Status()->CorvaneError, c.expected) << c.name;
    }
}

TEST(RewardServiceTest, FailuresAndAnswersWithoutAGuid)
{
    ZindleTesting::FakeBackend backend;
    auto users = std::make_shared<UserService>();
    auto rewards = std::make_shared<RewardService>();
    backend.AddService(users);
    backend.AddService(rewards);
    backend.StartServices();

    std::optional<RequestStatus> status;
    bool called = false;
    rewards->ClaimReward("g", [&](const auto& s, const std::optional<Reward>& reward) {
        called = true;
        status = s;
        EXPECT_FALSE(reward);
    });
    backend.Fail(Error::RewardAlreadyClaimed);
    ASSERT_TRUE(called && status);
    EXPECT_EQ(status->CorvaneError, Error::RewardAlreadyClaimed);

    // Two layers: the outer one tells that the callback ran, the inner one holds the guid it
    // passed.
    std::optional<std::optional<std::string>> guid;
    bool success = false;
    rewards->CreateReward(5, 1, 2, Core::JSONValue(Tree(R"({"k": 1})")), [&](bool ok, const auto& g) {
        success = ok;
        guid = g;
    });
    // Index 1, because the claim above was request 0.
    EXPECT_EQ(backend.Arguments(1), R"({"reward":{"user":5,"amount":1,"item":2,"data":{"k":1}}})");
    backend.Answer(1, "{}");
    EXPECT_TRUE(success);
    ASSERT_TRUE(guid);
    // An answer without a guid is still a success, with no guid passed.
    EXPECT_FALSE(*guid);
    rewards->CreateReward(5, 1, 2, {}, [&](bool ok, const auto& g) {
        success = ok;
        guid = g;
    });
    backend.Fail(Error::RewardNotValid);
    EXPECT_FALSE(success);
    // A failure passes an empty text instead of no guid, so a caller should go by `ok` and not by
    // whether a guid is present.
    EXPECT_EQ(*guid, std::optional<std::string>(""));
}

// The 5 among the items is skipped, a missing type reads as 0 and missing data as none. Writing
// leaves out the guid and the absent maximum rank, but writes absent item data as null.
TEST(RewardRecordTest, ReadsLenientlyAndWritesWithoutTheGuid)
{
    const Core::JSONObject tree =
        Tree(R"({"items": [{"type": 1, "amount": 2, "data": "x"}, 5, {"amount": 3}], "lb_min_rank": 1, "guid": "g"})");
    const auto reward = Reward::CreateFromDataTree(&tree);
    ASSERT_TRUE(reward);
    ASSERT_EQ(reward->Items().size(), 2u);
    EXPECT_EQ(reward->MinRank, 1);
    EXPECT_FALSE(reward->MaxRank);
    EXPECT_EQ(reward->GUID, "g");
    EXPECT_EQ(reward->Items()[1].Type, 0);
    EXPECT_EQ(reward->Items()[1].Quantity, 3);
    EXPECT_FALSE(reward->Items()[1].Data);
    EXPECT_EQ(Text(reward->ToDataTree()),
              R"({"lb_min_rank":1,"items":[{"type":1,"amount":2,"data":"x"},{"type":0,"amount":3,"data":null}]})");
    EXPECT_FALSE(Reward::CreateFromDataTree(nullptr));
    // 99999999999 is above 2147483647, the 32-bit maximum, and is dropped, while the partition 2.5
    // is still accepted and becomes 2.
    const Core::JSONObject wide = Tree(R"({"lb_max_rank": 99999999999, "lb_partition": 2.5})");
    EXPECT_FALSE(Reward::CreateFromDataTree(&wide)->MaxRank) << "a rank outside 32 bits reads as absent";
    EXPECT_EQ(Reward::CreateFromDataTree(&wide)->Partition, 2);
}

} // namespace
} // namespace Quendle::Corvane::Services
