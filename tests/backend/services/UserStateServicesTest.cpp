/*
 * Checks the private and the public user state services twice over: against a running server with
 * a real player, and against a fake backend whose answers the test hands out itself. A private
 * document moves from memory (SetUserStateData raises a revision) to disc and the wire
 * (Synchronise), and an accepted write confirms the revision and brings a new version key. A write
 * with an old version is refused as a conflict, which Resolve settles for one side. A restart or a
 * second device is played by another PrivateUserStateService over the same key-value store, so
 * both fixtures keep that store in a temporary folder.
 */
#include "backend/services/PrivateUserStateService.h"
#include "backend/services/PublicUserStateService.h"

#include "backend/login/UserService.h"
#include "core/json/JSON.h"
#include "engine/platform/DataFolder.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/backend/services/LiveServices.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Quendle::Corvane::Services {
namespace {

using Core::Storage::KeyValueStorage;
using Core::Storage::Value;
using SyncState = PrivateUserStateService::SyncState;

// Lets a whole document be compared as one string. A tree that can't be serialised becomes "?",
// which equals none of the expected texts, so the comparison fails instead of throwing.
std::string Text(const Core::JSONObject& tree)
{
    return Core::JSON::Serialise(Core::JSONValue(tree)).value_or("?");
}

// A save store of its own in a temporary data folder.
class StoreScope {
public:
    // The old store instance goes before the folder is switched, so values left in memory by an
    // earlier test don't reach this one.
    StoreScope()
    {
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_folder.Path());
    }
    // Members are destroyed after this body, so the temporary folder still exists while the store
    // is disposed.
    ~StoreScope()
    {
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
    }

private:
    Engine::Testing::TempFolder m_folder;
};

class UserStateLiveTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_backend.server.IsRunning()) << m_backend.server.Error();
        m_backend.AddService(m_users);
        m_backend.AddService(m_private);
        m_backend.AddService(m_public);
        m_backend.StartServices();
        // A fatal failure in SetUp skips the test body, so the tests may use CurrentUser() without
        // a null check.
        ASSERT_TRUE(m_backend.NewPlayer(*m_users));
    }

    // Declared first, so the store is redirected before the services are constructed and restored
    // after they are destroyed.
    StoreScope m_store;
    ZindleTesting::LiveServices m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<PrivateUserStateService> m_private = std::make_shared<PrivateUserStateService>();
    std::shared_ptr<PublicUserStateService> m_public = std::make_shared<PublicUserStateService>();
};

TEST_F(UserStateLiveTest, ADocumentIsWrittenThenAConflictingWriteIsResolved)
{
    m_private->SetUserStateData("coins", Core::JSONValue(5));
    m_private->SetUserStateData("name", Core::JSONValue("ann"));
    EXPECT_EQ(m_private->InMemoryRevision(), 1) << "changes between two stores count once";
    auto write = m_private->Synchronise();
    ASSERT_TRUE(m_backend.Await(write) && write->Data());
    EXPECT_TRUE(write->Data()->Success);
    EXPECT_EQ(m_private->CurrentSyncState(), SyncState::UpToDate);
    EXPECT_FALSE(m_private->LocalDataKey().empty());
    EXPECT_TRUE(m_private->AllDataRevisionsSynced());
    // The confirmed revision must reach storage too. The fallback is 0, so a missing key fails the
    // check.
    EXPECT_EQ(static_cast<std::int32_t>(KeyValueStorage::GetValue(PrivateUserStateService::StorageCurrentSyncKey, Value(0))), 1);
    const std::string accepted = m_private->LocalDataKey();

    // Another device moves the backend on: a fresh service with an old version writes.
    KeyValueStorage::DisposeInstance();
    // With the store instance dropped, this service gets both the document and its version key
    // from what was saved, which is why its write below is accepted.
    auto other = std::make_shared<PrivateUserStateService>();
    m_backend.AddService(other);
    other->Start(&m_backend.transport, &m_backend);
    EXPECT_EQ(Text(other->LocalData()), R"({"coins":5,"name":"ann"})") << "the stored copy loads";
    other->SetUserStateData("coins", Core::JSONValue(9));
    auto otherWrite = other->Synchronise();
    ASSERT_TRUE(m_backend.Await(otherWrite) && otherWrite->Data() && otherWrite->Data()->Success);
    // The version has to move here, or the next write of m_private would not be out of date and no
    // conflict would arise.
    ASSERT_NE(other->LocalDataKey(), accepted);

    // The first copy changes locally and writes with its old version: refused.
    m_private->SetUserStateData("coins", Core::JSONValue(6));
    // Stays empty until the callback runs, so a callback that is not called can't pass for a
    // state.
    std::optional<SyncState> reported;
    auto refused = m_private->Synchronise([&](bool, SyncState state, const auto&, const auto&) { reported = state; });
    ASSERT_TRUE(m_backend.Await(refused) && refused->Data());
    // A conflict is an ordinary result: the operation completes with data and Success is false.
    EXPECT_FALSE(refused->Data()->Success);
    EXPECT_EQ(reported, SyncState::ConflictedServer);
    EXPECT_EQ(m_private->ServerDataKey(), other->LocalDataKey());
    ASSERT_TRUE(m_private->ServerData());
    EXPECT_EQ(Text(*m_private->ServerData()), R"({"coins":9,"name":"ann"})");

    // The client's document wins.
    auto resolved = m_private->Resolve(PrivateUserStateService::ResolveChoice::Client);
    ASSERT_TRUE(m_backend.Await(resolved) && resolved->Data());
    EXPECT_TRUE(resolved->Data()->Success);
    EXPECT_EQ(m_private->CurrentSyncState(), SyncState::UpToDate);
    // The last write of this service was confirmed, so it has nothing of its own to send and takes
    // the backend's copy: its 9 becomes 6.
    auto reload = other->Synchronise({}, true);
    ASSERT_TRUE(m_backend.Await(reload) && reload->Data() && reload->Data()->Success);
    EXPECT_EQ(Text(other->LocalData()), R"({"coins":6,"name":"ann"})");
}

TEST_F(UserStateLiveTest, PublicTextsAreWrittenReadAndCached)
{
    EXPECT_FALSE(m_public->GetCurrentUserState());
    auto update = m_public->SetCurrentUserState("level 3");
    ASSERT_TRUE(m_backend.Await(update));
    EXPECT_TRUE(update->Data());
    ASSERT_TRUE(m_public->GetCurrentUserState());
    EXPECT_EQ(m_public->GetCurrentUserState()->State, "level 3");

    const std::int64_t me = m_users->CurrentUser()->CorvaneID;
    auto fetch = m_public->FetchStates({me, me + 999});
    ASSERT_TRUE(m_backend.Await(fetch) && fetch->Data());
    ASSERT_EQ(fetch->Data()->size(), 1u) << "unknown ids have no text";
    EXPECT_EQ((*fetch->Data())[0].UserID, me);
    EXPECT_FALSE(m_public->GetState(me + 999));

    // A refused text completes without data and leaves the cached one alone, so the cache follows
    // what the backend accepted, not what was asked for.
    auto tooLong = m_public->SetCurrentUserState(std::string(2000, 'x'));
    ASSERT_TRUE(m_backend.Await(tooLong));
    EXPECT_FALSE(tooLong->Data());
    EXPECT_EQ(m_public->GetCurrentUserState()->State, "level 3");
}

class PrivateUserStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_backend.AddService(m_users);
        m_backend.AddService(m_state);
        m_backend.StartServices();
        // The user is made by hand with a session, without a login request, so request 0 in the
        // fake backend is the first one a test causes.
        auto user = std::make_shared<User>("guid", "g", "t");
        user->SessionID = "S";
        m_users->SetCurrentUserReference(user);
    }

    StoreScope m_store;
    ZindleTesting::FakeBackend m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<PrivateUserStateService> m_state = std::make_shared<PrivateUserStateService>();
};

TEST_F(PrivateUserStateTest, LoadsAutoAcceptOrConflictAndTheServerSideResolveNeedsNoRequest)
{
    // An unconfirmed stored copy is written again after a restart.
    m_state->SetUserStateData("a", Core::JSONValue(1));
    m_state->Synchronise();
    // The version is empty because no write has been accepted yet.
    EXPECT_EQ(m_backend.Arguments(0), R"({"state":{"version":"","data":{"a":1}}})");
    m_backend.Fail(Error::Unknown);
    EXPECT_EQ(m_state->CurrentSyncState(), SyncState::LocalOnly);
    auto restarted = std::make_shared<PrivateUserStateService>();
    restarted->Start(&m_backend, &m_backend);
    // The failed write had already reached the disc: revision 1 in memory and on disc, 0
    // confirmed. That gap makes the next Synchronise an update instead of a load.
    EXPECT_EQ(restarted->InMemoryRevision(), 1);
    EXPECT_EQ(restarted->OnDiscRevision(), 1);
    EXPECT_EQ(restarted->ConfirmedRevision(), 0);
    restarted->Synchronise();
    EXPECT_EQ(m_backend.sent.back().url, "/user/state/update");
    m_backend.Answer(R"({"state": {"version": "v1"}})");
    EXPECT_TRUE(restarted->AllDataRevisionsSynced());

    // Nothing changed since the confirmed write: another version is taken over.
    restarted->Synchronise();
    EXPECT_EQ(m_backend.sent.back().url, "/user/state/load");
    m_backend.Answer(R"({"state": {"version": "v2", "data": {"b": 2}}})");
    EXPECT_EQ(restarted->CurrentSyncState(), SyncState::UpToDate);
    EXPECT_EQ(restarted->LocalDataKey(), "v2");
    EXPECT_EQ(Text(restarted->LocalData()), R"({"b":2})");

    // Unconfirmed local changes are written first; a refusal opens a conflict, which the
    // server side settles.
    restarted->SetUserStateData("c", Core::JSONValue(3));
    // A change made after the reset must still count as unconfirmed, otherwise the synchronise
    // below would load and lose it.
    restarted->ResetDataRevisions();
    restarted->SetUserStateData("d", Core::JSONValue(4));
    restarted->Synchronise({}, false);
    m_backend.Answer(R"({"conflict": {"version": "v3"}})");
    EXPECT_EQ(m_backend.sent.back().url, "/user/state/update") << "unsynced revisions write first";
    EXPECT_EQ(restarted->CurrentSyncState(), SyncState::ConflictedServer);

    // No answer is supplied here: the server's version came with the refusal, so the operation is
    // complete on return.
    auto settle = restarted->Resolve(PrivateUserStateService::ResolveChoice::Server);
    ASSERT_TRUE(settle->IsComplete() && settle->Data());
    EXPECT_TRUE(settle->Data()->Success);
    EXPECT_TRUE(restarted->AllDataRevisionsSynced());
    EXPECT_FALSE(restarted->ServerData());
    EXPECT_EQ(Text(restarted->LocalData()), "{}") << "the conflict answer had no data";
}

TEST_F(PrivateUserStateTest, AStaleWriteAnswerReportsNothingAndAMalformedStoredCopyLoadsEmpty)
{
    m_state->SetUserStateData("a", Core::JSONValue(1));
    int reports = 0;
    auto first = m_state->Synchronise([&](bool, SyncState, const auto&, const auto&) { ++reports; });
    m_state->SetUserStateData("a", Core::JSONValue(2));
    auto second = m_state->Synchronise([&](bool, SyncState, const auto&, const auto&) { ++reports; });
    // The answers arrive in reverse order. The second write is accepted and reports once; the
    // first is then out of date, so it completes without data, reports nothing and must not put
    // "v1" over "v2".
    m_backend.Answer(1, R"({"state": {"version": "v2"}})");
    m_backend.Answer(0, R"({"state": {"version": "v1"}})");
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(first->IsComplete());
    EXPECT_FALSE(first->Data());
    EXPECT_EQ(m_state->LocalDataKey(), "v2");

    // The array is cut off and would not be an object even if closed. Starting on such a value
    // must give an empty document, not a failure.
    KeyValueStorage::SetValue(PrivateUserStateService::StorageCurrentDataKey, Value(std::string("[1, 2")));
    auto reread = std::make_shared<PrivateUserStateService>();
    reread->Start(&m_backend, &m_backend);
    EXPECT_TRUE(reread->IsLocalUserStateEmpty());
}

} // namespace
} // namespace Quendle::Corvane::Services
