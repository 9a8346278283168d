/*
 * Exercises consent, blob storage and the cloud login they depend on, partly against a running
 * local server and partly with scripted answers. The live tests create a player, start a call,
 * wait for it with Await and then read its data. Blob creation takes the identity and token issued
 * by LoginToCognito, so that login has to come first. The remaining tests pin down which consent
 * records are accepted, which arguments a blob call sends and how incomplete answers are read.
 */
#include "backend/services/AWSServicesService.h"
#include "backend/services/BlobService.h"
#include "backend/services/ConsentService.h"

#include "backend/login/UserService.h"
#include "core/json/JSON.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/backend/services/LiveServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace Quendle::Corvane::Services {
namespace {

// Parses a JSON object for a test. Other input is recorded as a failure but yields an empty
// object, so the caller can carry on without a null check.
Core::JSONObject Tree(std::string_view json)
{
    const Core::JSONValue value = Core::JSON::Deserialise(json);
    EXPECT_TRUE(value.AsObject()) << json;
    return value.AsObject() != nullptr ? *value.AsObject() : Core::JSONObject();
}

class ConsentBlobLiveTest : public testing::Test {
protected:
    // The server is checked first, because a fatal assertion here skips the test body and reports
    // the server's own error in place of a string of failed calls.
    void SetUp() override
    {
        ASSERT_TRUE(m_backend.server.IsRunning()) << m_backend.server.Error();
        m_backend.AddService(m_users);
        m_backend.AddService(m_consent);
        m_backend.AddService(m_blobs);
        m_backend.AddService(m_cloud);
        m_backend.StartServices();
    }

    ZindleTesting::LiveServices m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<ConsentService> m_consent = std::make_shared<ConsentService>();
    std::shared_ptr<BlobService> m_blobs = std::make_shared<BlobService>();
    std::shared_ptr<AWSServicesService> m_cloud = std::make_shared<AWSServicesService>();
};

TEST_F(ConsentBlobLiveTest, ConsentIsCheckedAndRecorded)
{
    ASSERT_TRUE(m_backend.NewPlayer(*m_users));
    auto check = m_consent->CheckConsentStatus();
    ASSERT_TRUE(m_backend.Await(check));
    ASSERT_TRUE(check->Data());
    EXPECT_EQ(check->Data()->Status, ConsentStatus::NoneProvided);
    EXPECT_EQ(check->Data()->RegulatorySchemeID, "GDPR");
    EXPECT_FALSE(check->Data()->DefaultMessage().empty());

    // Opting out is an answer too: the status moves from NoneProvided to Provided, and the choice
    // itself is carried by UserAction.
    auto update = m_consent->UpdateConsent(ConsentAction::OptOut);
    ASSERT_TRUE(m_backend.Await(update));
    EXPECT_TRUE(update->Data());
    auto again = m_consent->CheckConsentStatus();
    ASSERT_TRUE(m_backend.Await(again) && again->Data());
    EXPECT_EQ(again->Data()->Status, ConsentStatus::Provided);
    EXPECT_EQ(again->Data()->UserAction, ConsentAction::OptOut);
    // The service also keeps the latest consent, so it can be read without another request.
    ASSERT_TRUE(m_consent->CurrentConsent());
    EXPECT_EQ(m_consent->CurrentConsent()->UserAction, ConsentAction::OptOut);
    // None is not a choice that can be recorded. It is refused with an exception at the call, not
    // through a failed request.
    EXPECT_THROW(m_consent->UpdateConsent(ConsentAction::None), std::invalid_argument);
}

TEST_F(ConsentBlobLiveTest, BlobsNeedTheIssuedCloudIdentity)
{
    // Without a user both calls return null at once, so there is no request to wait for.
    EXPECT_EQ(m_cloud->LoginToCognito(), nullptr) << "no authenticated user";
    EXPECT_EQ(m_blobs->GetBlobs("save"), nullptr);
    ASSERT_TRUE(m_backend.NewPlayer(*m_users));

    std::optional<RequestStatus> status;
    auto login = m_cloud->LoginToCognito([&](const auto&, const std::optional<RequestStatus>& s) { status = s; });
    ASSERT_TRUE(m_backend.Await(login) && login->Data());
    const auto details = *login->Data();
    EXPECT_FALSE(details.IdentityID.empty());
    EXPECT_FALSE(details.Token.empty());
    // The text form must leave the token out, so that printing the details doesn't reveal it.
    EXPECT_EQ(details.ToString().find(details.Token), std::string::npos);

    // The genuine token is kept and the identity alone is changed. The request still completes,
    // but with AWSError and no data, so a token works only with the identity it was issued for.
    auto forged = details;
    forged.IdentityID = "local:someone-else";
    auto refused = m_blobs->GetNewBlob("save", forged);
    ASSERT_TRUE(m_backend.Await(refused));
    EXPECT_FALSE(refused->Data());
    EXPECT_EQ(refused->Request()->Status()->CorvaneError, Error::AWSError);

    std::vector<std::int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        auto blob = m_blobs->GetNewBlob("save", details);
        ASSERT_TRUE(m_backend.Await(blob) && blob->Data());
        ids.push_back(blob->Data()->ID);
    }
    auto other = m_blobs->GetNewBlob("photo", details);
    ASSERT_TRUE(m_backend.Await(other) && other->Data());
    // A type that looks like a path is refused by the server and creates no blob, which the final
    // count relies on.
    auto bad = m_blobs->GetNewBlob("../x", details);
    ASSERT_TRUE(m_backend.Await(bad));
    EXPECT_FALSE(bad->Data());

    // The ID list names the blobs to keep, not those to delete: of the three saves, the first and
    // third go and ids[1] stays.
    auto removed = m_blobs->DeleteBlobs("save", std::nullopt, std::vector<std::int32_t>{ids[1]});
    ASSERT_TRUE(m_backend.Await(removed));
    EXPECT_TRUE(removed->Data());
    auto saves = m_blobs->GetBlobs("save");
    ASSERT_TRUE(m_backend.Await(saves) && saves->Data());
    ASSERT_EQ(saves->Data()->size(), 1u);
    EXPECT_EQ((*saves->Data())[0].ID, ids[1]);
    // An empty type asks for blobs of every type: one remaining save and one photo make 2.
    auto all = m_blobs->GetBlobs("");
    ASSERT_TRUE(m_backend.Await(all) && all->Data());
    EXPECT_EQ(all->Data()->size(), 2u);

    // The cloud token is kept out of the server's request log.
    std::ifstream log(m_backend.server.LogPath());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_EQ(text.str().find(details.Token), std::string::npos);
}

TEST(ConsentRecordTest, ParsesStrictly)
{
    // Create takes a pointer to a tree that is gone once the lambda returns, so the checks below
    // read the finished record alone.
    const auto consent = [](std::string_view json) {
        const Core::JSONObject tree = Tree(json);
        return Consent::Create(&tree);
    };
    // Message types match in either letter case: one is in capitals here, the other in small
    // letters. The status "completed" is read as Provided. The key "incenvitised" must keep this
    // spelling, as it is the one the parser reads.
    const auto read = consent(R"({"consent": {"name": "c", "priority": 2, "consent_scheme": {"opt": {"user_action_type":
        "opt_out", "incenvitised": true}}}, "messages": [{"message_type": "CONSENT_MESSAGE_DEFAULT", "message": "d"},
        {"message_type": "consent_message_incentivised", "message": "i"}], "status": "completed", "action": "opt_out"})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Status, ConsentStatus::Provided);
    EXPECT_EQ(read->UserAction, ConsentAction::OptOut);
    EXPECT_EQ(read->UserActionType, UserConsentActionType::UserCanOptOut);
    EXPECT_TRUE(read->IsIncentivised);
    EXPECT_EQ(read->DefaultMessage(), "d");
    EXPECT_EQ(read->IncentivisedMessage(), "i");

    // In order: a capitalised status, a message that is not an object, no priority, a scheme that
    // is a number, a scheme without "opt", a null consent, and a flag given as text. One such
    // fault refuses the whole record.
    const char* refused[] = {
        R"({"consent": {"name": "c", "priority": 2, "consent_scheme": {"opt": {}}}, "messages": [], "status": "Needed"})",
        R"({"consent": {"name": "c", "priority": 2, "consent_scheme": {"opt": {}}}, "messages": [5], "status": "needed"})",
        R"({"consent": {"name": "c", "consent_scheme": {"opt": {}}}, "messages": [], "status": "needed"})",
        R"({"consent": {"name": "c", "priority": 2, "consent_scheme": 3}, "messages": [], "status": "needed"})",
        R"({"consent": {"name": "c", "priority": 2, "consent_scheme": {}}, "messages": [], "status": "needed"})",
        R"({"consent": null, "messages": [], "status": "needed"})",
        R"({"consent": {"name": "c", "priority": 2, "consent_scheme": {"opt": {"incenvitised": "yes"}}}, "messages": [], "status": "needed"})",
    };
    for (const char* json : refused)
        EXPECT_FALSE(consent(json)) << json;
    // Some faults are tolerated: "opt" must be present but need not be an object, and an unknown
    // action doesn't refuse the record.
    EXPECT_TRUE(consent(R"({"consent": {"name": "c", "priority": 2, "consent_scheme": {"opt": 1}}, "messages": [],
        "status": "pending", "action": "maybe"})"));
    // A missing tree gives no consent and must not be dereferenced.
    EXPECT_FALSE(Consent::Create(nullptr));
}

TEST(BlobServiceTest, ArgumentsAreSentOnlyWhereGiven)
{
    ZindleTesting::FakeBackend backend;
    auto users = std::make_shared<UserService>();
    auto blobs = std::make_shared<BlobService>();
    backend.AddService(users);
    backend.AddService(blobs);
    backend.StartServices();
    auto user = std::make_shared<User>("guid", "g", "t");
    user->SessionID = "S";
    // GetBlobs returns null when there is no user, so one is set before the calls below.
    users->SetCurrentUserReference(user);

    auto none = blobs->GetBlobs("");
    auto empty = blobs->GetBlobs("save");
    blobs->DeleteBlobs("save", std::nullopt, std::nullopt);
    // Calls are numbered in the order sent: 0 and 1 are the two reads, 2 is the delete. An empty
    // type and absent optional lists are left out of the arguments, not sent as empty values.
    EXPECT_EQ(backend.Arguments(0), "{}");
    EXPECT_EQ(backend.Arguments(2), R"({"type":"save"})");
    backend.Answer(0, R"({"other": []})");
    // Entries are judged one by one: the first is kept, the second has no ID and the third is not
    // an object, so one blob is left. The answer to call 0 has no "blobs" list at all, so that
    // call completes without data.
    backend.Answer(1, R"({"blobs": [{"path": "p", "id": 1}, {"path": "q"}, 4]})");
    EXPECT_TRUE(none->IsComplete());
    EXPECT_FALSE(none->Data());
    ASSERT_TRUE(empty->Data());
    EXPECT_EQ(empty->Data()->size(), 1u);
}

} // namespace
} // namespace Quendle::Corvane::Services
