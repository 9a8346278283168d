/*
 * Feeds small hand-written JSON texts to the readers that turn backend answers into typed records,
 * and pins down which input is taken, rounded, skipped or refused. Tree parses a text into an
 * object, and Answered puts such an object into a request completed on the spot, for the readers
 * that take a whole request. Nothing is sent anywhere, and each test builds its own objects, so
 * the tests do not depend on their order.
 */
#include "backend/login/User.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/LeaderboardRecords.h"
#include "backend/services/Message.h"
#include "backend/services/PayloadDescription.h"
#include "backend/transport/Request.h"
#include "core/json/JSON.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

namespace Quendle::Corvane {
namespace {

using Services::Deprecated::V1::LeaderboardReadResult;
using Services::Deprecated::V1::LeaderboardSubmitResult;
using Services::Deprecated::V1::ParseInvariantDateTime;

// Gives back a copy, because the parsed value dies with this call. Text that is not an object
// fails the test with the text in the message, but the test runs on with an empty object rather
// than a null pointer.
Core::JSONObject Tree(std::string_view json)
{
    const Core::JSONValue value = Core::JSON::Deserialise(json);
    EXPECT_NE(value.AsObject(), nullptr) << json;
    return value.AsObject() != nullptr ? *value.AsObject() : Core::JSONObject();
}

// A finished request answered with `json` (an object) and no error.
std::shared_ptr<Request> Answered(std::string_view json)
{
    auto request = std::make_shared<Request>("/test");
    request->Complete(std::nullopt, Tree(json));
    return request;
}

// A half goes to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. Text,
// booleans and null are not converted, and a number outside the target type gives no value instead
// of a wrapped or clamped one.
TEST(AnswerReaderTest, IntegersAreRangeCheckedAndRoundedToEven)
{
    struct Case {
        const char* json;
        // An empty optional means the reader must report no value, which is also the result for a
        // missing key such as "w" read as "v".
        std::optional<std::int32_t> expected;
    } cases[] = {
        {R"({"v": 12})", 12},
        {R"({"v": 12.5})", 12},
        {R"({"v": 13.5})", 14},
        {R"({"v": -2.5})", -2},
        {R"({"v": "12"})", std::nullopt},
        {R"({"v": true})", std::nullopt},
        {R"({"v": null})", std::nullopt},
        {R"({"v": 2147483648})", std::nullopt},
        {R"({"v": -2147483649})", std::nullopt},
        {R"({"v": 1.0e300})", std::nullopt},
        {R"({"w": 1})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerReader::Integer<std::int32_t>(Tree(c.json), "v"), c.expected) << c.json;
    // 9.3e18 lies above the 64-bit maximum of about 9.22e18, so it is refused.
    EXPECT_EQ(AnswerReader::Integer<std::int64_t>(Tree(R"({"v": 9.3e18})"), "v"), std::nullopt);
    // The largest 64-bit integer must come back exactly. A detour through a double would round it
    // up to 2^63, which no longer fits.
    EXPECT_EQ(AnswerReader::Integer<std::int64_t>(Tree(R"({"v": 9223372036854775807})"), "v"),
              std::numeric_limits<std::int64_t>::max());
}

// The guid entry says "primary": false and still becomes the primary one, since the key counts and
// not its value. The bare 5 among the services is passed over without failing the load, which
// leaves two entries.
TEST(UserLoadTest, PrimaryIsMarkedByThePresenceOfItsKey)
{
    User user;
    // An id written as 7.0 is accepted as the integer 7.
    EXPECT_TRUE(user.Load(Tree(R"({"id": 7.0, "name": "n", "alias": "a", "hasapp": true,
        "services": [{"type": "guid", "id": "g1", "token": "t1", "primary": false}, 5,
                     {"type": "facebook", "id": "f1"}]})")));
    EXPECT_EQ(user.CorvaneID, 7);
    EXPECT_TRUE(user.HasApp);
    ASSERT_EQ(user.AllAuthServices.size(), 2u);
    EXPECT_EQ(user.PrimaryType(), "guid");
    EXPECT_EQ(user.PrimaryToken(), "t1");
    // Anonymous follows from guid being the primary provider. The tree brings a token but no
    // session, and the user does not count as authenticated.
    EXPECT_TRUE(user.IsAnonymous());
    EXPECT_FALSE(user.IsAuthenticated());
    EXPECT_TRUE(user.HasAuthService("facebook"));

    // When two entries carry the key, the later one wins, so the order of the services matters.
    User later;
    EXPECT_TRUE(later.Load(Tree(R"({"id": 1, "name": "n", "alias": "a", "services": [
        {"type": "guid", "id": "g", "primary": true}, {"type": "facebook", "id": "f", "primary": true}]})")));
    EXPECT_EQ(later.PrimaryType(), "facebook");
}

// One bad required field refuses the tree: a missing id, an id given as text, a name that is a
// number, a service without its id, and an id far beyond 64 bits.
TEST(UserLoadTest, RefusedTreesLeaveTheUserUnchanged)
{
    const char* refused[] = {
        R"({"name": "n", "alias": "a"})",
        R"({"id": "7", "name": "n", "alias": "a"})",
        R"({"id": 7, "name": 3, "alias": "a"})",
        R"({"id": 7, "name": "n", "alias": "a", "services": [{"type": "guid", "primary": true}]})",
        R"({"id": 1.0e30, "name": "n", "alias": "a"})",
    };
    for (const char* json : refused) {
        // A new user with known values for every text, so that a field written before the refusal
        // would show up.
        User user("guid", "me", "token");
        user.Alias = "kept";
        EXPECT_FALSE(user.Load(Tree(json))) << json;
        EXPECT_EQ(user.Alias, "kept") << json;
        EXPECT_EQ(user.PrimaryToken(), "token") << json;
    }
    // Without any primary provider the fields are taken but the load does not count.
    User user;
    // Here the only service lacks the "primary" key. A false result therefore does not prove that
    // the user is unchanged: the id is already 3 afterwards.
    EXPECT_FALSE(user.Load(Tree(R"({"id": 3, "name": "n", "alias": "a", "services": [{"type": "guid", "id": "g"}]})")));
    EXPECT_EQ(user.CorvaneID, 3);
    EXPECT_EQ(user.PrimaryAuthService(), nullptr);
}

// The three-argument constructor is given no backend id, so CorvaneID stays 0.
TEST(UserLoadTest, AStoredLoginIsAnonymousOnlyForGuid)
{
    EXPECT_TRUE(User("guid", "id", "tok").IsAnonymous());
    EXPECT_FALSE(User("facebook", "id", "tok").IsAnonymous());
    EXPECT_EQ(User("guid", "id", "tok").CorvaneID, 0);
}

// Of five rows two survive: the second has no alias, the third is not an object, and the user id
// of the last does not fit. Skipping must keep the others in order, so user 3 moves up to index 1.
TEST(LeaderboardReadResultTest, RowsThatDoNotReadAreSkippedInOrder)
{
    // 65541 is 65536 + 5, so a partition cut to its low 16 bits reads as 5. The same cut would
    // turn 70000 into 4464, but user_partition is expected to read as absent instead.
    const auto request = Answered(R"({"leaderboard": [
        {"user_id": 1, "score": 10, "rank": 1, "alias": "<b>one</b>", "partition": 65541, "public_state": 4},
        {"user_id": 2, "score": 9, "rank": 2},
        "row",
        {"user_id": 3, "score": 8.6, "rank": 3, "alias": "three", "score_metadata": "m"},
        {"user_id": 1.0e40, "score": 1, "rank": 4, "alias": "huge"}
    ], "meta": {"reset_time": "2026-12-28 10:00:00", "reset_seconds": 0.9, "num_partition": 65541},
       "user_partition": 70000})");
    const LeaderboardReadResult result(*request);
    ASSERT_EQ(result.Scores().size(), 2u);
    EXPECT_EQ(result.Scores()[0].Alias, "<b>one</b>");
    EXPECT_EQ(result.Scores()[0].Partition, 5);
    EXPECT_EQ(result.Scores()[0].PublicUserState, std::nullopt);
    EXPECT_EQ(result.Scores()[1].UserID, 3);
    // The score 8.6 is rounded to 9.
    EXPECT_EQ(result.Scores()[1].Score, 9);
    EXPECT_EQ(result.Scores()[1].ScoreMetaData, "m");
    // The 0.9 seconds end up as 0, where rounding to the nearest would give 1, and the board
    // counts as expired.
    EXPECT_EQ(result.ResetSeconds, 0);
    EXPECT_TRUE(result.IsExpired);
    EXPECT_EQ(result.NumPartitions, 5);
    EXPECT_EQ(result.UserPartition, std::nullopt);
    using namespace std::chrono;
    // The time text names no zone and is taken as UTC.
    EXPECT_EQ(result.ResetTime, sys_days(year(2026) / 12 / 28) + hours(10));
}

// Without reset_time the 5 seconds beside it are ignored too. ResetSeconds is then 0 although the
// board is not expired, so code must ask IsExpired and not compare the seconds with 0.
TEST(LeaderboardReadResultTest, MetaWithoutAResetTimeKeepsTheDefaults)
{
    const LeaderboardReadResult result(*Answered(R"({"leaderboard": [], "meta": {"reset_seconds": 5}})"));
    EXPECT_EQ(result.ResetTime, LeaderboardReadResult::c_noResetTime);
    EXPECT_FALSE(result.IsExpired);
    EXPECT_EQ(result.ResetSeconds, 0);
}

// The request carries both an error and a tree with a readable row. The error wins even with HTTP
// status 200, and the row is not taken.
TEST(LeaderboardReadResultTest, AFailedRequestHasItsErrorAndNoRows)
{
    Request request("/leaderboards/get");
    request.Complete(RequestStatus(Error::InvalidSession, "expired", 200),
                     Tree(R"({"leaderboard": [{"user_id": 1, "score": 1, "rank": 1, "alias": "a"}]})"));
    const LeaderboardReadResult result(request);
    EXPECT_TRUE(result.Scores().empty());
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->CorvaneError, Error::InvalidSession);
}

// In the second case "b" has no highscore. Reading stops there, so "a" is kept and "c" is left out
// although it is complete. This differs from the leaderboard rows, where a bad row is skipped and
// reading goes on.
TEST(LeaderboardSubmitResultTest, BadDataStopsAtTheFirstBadSubmission)
{
    struct Case {
        const char* json;
        // How many submissions are kept, including those read before the bad one.
        std::size_t submissions;
        bool badData;
    } cases[] = {
        {R"({"submissions": [{"name": "QV_Normal", "rank": 2, "highscore": true, "score": 40, "partition": 3}]})", 1, false},
        {R"({"submissions": [{"name": "a", "rank": 1, "highscore": true, "score": 4},
                             {"name": "b", "rank": 1, "score": 4}, {"name": "c", "rank": 1, "highscore": false, "score": 4}]})",
         1, true},
        {R"({"other": 1})", 0, true},
        {R"({"submissions": {"name": "a"}})", 0, true},
    };
    for (const Case& c : cases) {
        LeaderboardSubmitResult result;
        result.Read(*Answered(c.json));
        EXPECT_EQ(result.Submissions().size(), c.submissions) << c.json;
        EXPECT_EQ(result.Error.has_value(), c.badData) << c.json;
        if (c.badData) {
            EXPECT_EQ(result.Error->Description, LeaderboardSubmitResult::c_badData);
            // The request itself had no error, so the reader makes this status: an unknown error
            // with -1 in place of an HTTP code.
            EXPECT_EQ(result.Error->CorvaneError, Error::Unknown);
            EXPECT_EQ(result.Error->HttpStatusCode, -1);
        }
    }
    LeaderboardSubmitResult refused;
    Request notReady("/leaderboards/post");
    // This request has no tree either, but its own error must reach the result instead of being
    // replaced by the bad data one.
    notReady.Complete(RequestStatus(Error::ServiceUnavailable, "SERVER NOT READY!", -1), std::nullopt);
    refused.Read(notReady);
    ASSERT_TRUE(refused.Error);
    EXPECT_EQ(refused.Error->CorvaneError, Error::ServiceUnavailable);
}

// A space or a T may part date and time, a fraction of a second is dropped, an offset is taken off
// (14:00 at +02:00 is 12:00 UTC), and a date alone means midnight. Day-first dates, 30 February,
// hour 24, one-digit months and trailing text are refused.
TEST(InvariantDateTimeTest, OneCultureOnly)
{
    using namespace std::chrono;
    const sys_seconds noon = sys_days(year(2026) / 1 / 2) + hours(12);
    EXPECT_EQ(ParseInvariantDateTime("2026-01-02 12:00:00"), noon);
    EXPECT_EQ(ParseInvariantDateTime("2026-01-02T12:00:00Z"), noon);
    EXPECT_EQ(ParseInvariantDateTime("2026-01-02T12:00:00.250Z"), noon);
    EXPECT_EQ(ParseInvariantDateTime("2026-01-02T14:00:00+02:00"), noon);
    EXPECT_EQ(ParseInvariantDateTime("2026-01-02"), sys_days(year(2026) / 1 / 2));
    for (const char* refused : {"02/01/2026 12:00:00", "2026-02-30 00:00:00", "2026-01-02 24:00:00", "2026-1-2",
                                "2026-01-02 12:00:00 PM", ""})
        EXPECT_EQ(ParseInvariantDateTime(refused), std::nullopt) << refused;
}

TEST(PayloadDescriptionTest, EveryMemberIsRequiredAndTheCrcKeepsItsLow32Bits)
{
    // 4294967301 is 2^32 + 5, so the low 32 bits are 5.
    const auto full = PayloadDescription::CreateFromDataTree(Tree(
        R"({"guid": "g", "id": 3, "url": "https://cdn/x", "hash": "h", "alias": "a", "crc": 4294967301, "version": 2})"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->CRC, 5u);
    // Writing the description and reading it back must lose nothing; the trees are compared, which
    // covers each written member.
    EXPECT_EQ(PayloadDescription::CreateFromDataTree(full->ToDataTree())->ToDataTree(), full->ToDataTree());
    // The version is missing here; in the next tree the id is text instead of a number.
    EXPECT_FALSE(PayloadDescription::CreateFromDataTree(
        Tree(R"({"guid": "g", "id": 3, "url": "u", "hash": "h", "alias": "a", "crc": 1})")));
    EXPECT_FALSE(PayloadDescription::CreateFromDataTree(
        Tree(R"({"guid": "g", "id": "3", "url": "u", "hash": "h", "alias": "a", "crc": 1, "version": 1})")));
}

// Without a recipient argument the recipient comes from the tree itself, so "type" is required: 0
// gives App. The guid must be text.
TEST(MessageReaderTest, TheFirstInboxMarksUserMessagesByTheirId)
{
    const auto user = Message::CreateFromDataTree(nullptr, Tree(R"({"guid": "g", "type": 1, "expires": 90, "read": true,
        "msg_id": 4, "data": {"text": "<i>hi</i>"}})"));
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->IsUserMessage());
    EXPECT_TRUE(user->IsRead);
    EXPECT_EQ(user->ExpiryTime, 90);
    ASSERT_TRUE(user->Data);
    const auto app = Message::CreateFromDataTree(nullptr, Tree(R"({"guid": "g", "type": 0})"));
    ASSERT_TRUE(app);
    EXPECT_EQ(app->RecipientType, MessageRecipientType::App);
    // A message without "msg_id" gets -1.
    EXPECT_EQ(app->TypedMessageID, -1);
    EXPECT_FALSE(Message::CreateFromDataTree(nullptr, Tree(R"({"guid": "g"})")));
    EXPECT_FALSE(Message::CreateFromDataTree(nullptr, Tree(R"({"guid": 5, "type": 1})")));
}

// With a recipient argument, "type" no longer decides who is addressed: it is 2 for both the
// alliance and the user message.
TEST(MessageReaderTest, TheLaterInboxesTakeTheRecipientFromTheirList)
{
    const auto alliance = Message::CreateFromDataTree(nullptr, Tree(R"({"guid": "g", "type": 2, "id": 9, "read": true,
        "alliance_id": 77, "event_id": 3, "starts": "120", "localisation": [{"en": "hello", "n": 1}]})"),
                                                      MessageRecipientType::Alliance, 5);
    ASSERT_TRUE(alliance);
    // An alliance message takes the 77 from its own alliance_id, not the 5 passed in. The user
    // message further down does the opposite and ignores its alliance_id.
    EXPECT_EQ(alliance->RecipientID, 77);
    // The tree says "read": true, but this form of the call does not take it over.
    EXPECT_FALSE(alliance->IsRead);
    EXPECT_TRUE(alliance->LinkedToEvent());
    EXPECT_EQ(alliance->StartingTime, 120);
    ASSERT_EQ(alliance->m_localisation.size(), 1u);
    EXPECT_EQ(alliance->m_localisation[0].at("en"), "hello");
    // A translation that is not text keeps its key with an empty value, so a lookup of "n" does
    // not throw.
    EXPECT_EQ(alliance->m_localisation[0].at("n"), std::nullopt);

    const auto user = Message::CreateFromDataTree(nullptr, Tree(R"({"guid": "g", "type": 2, "alliance_id": 77,
        "localisation": null})"), MessageRecipientType::User, 5);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->RecipientID, 5);
    // A null localisation counts as none.
    EXPECT_TRUE(user->m_localisation.empty());

    // An entry that is not an object, like the 3, refuses the whole message. A start time may be
    // text, as the "120" above, but it must hold a number.
    for (const char* refused : {R"({"type": 2})", R"({"guid": "g", "type": 2, "localisation": [{"en": "x"}, 3]})",
                                R"({"guid": "g", "type": 2, "starts": "soon"})"})
        EXPECT_FALSE(Message::CreateFromDataTree(nullptr, Tree(refused), MessageRecipientType::App, 0)) << refused;
}

} // namespace
} // namespace Quendle::Corvane
