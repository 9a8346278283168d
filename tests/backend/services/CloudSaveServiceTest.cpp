/*
 * Drives the cloud save service through a recording subclass and through the folder store,
 * checking the exact JSON record each one writes. A write packages a key, a version, a document
 * and the current user's logins. Incoming data is validated before it becomes a conflicted
 * profile, which stays pending until ResolveWithCloud writes it back. The fixture redirects the
 * process-wide storage to a temporary folder and starts the services on a fake backend, which also
 * lets a test show that a cloud write sends no backend call.
 */
#include "backend/services/CloudSaveFolderService.h"
#include "backend/services/CloudSaveService.h"

#include "backend/login/User.h"
#include "backend/login/UserService.h"
#include "backend/services/PrivateUserStateService.h"
#include "core/json/JSON.h"
#include "engine/platform/DataFolder.h"
#include "storage/KeyValueStorage.h"
#include "tests/backend/services/FakeBackend.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Corvane::Services {
namespace {

using Core::Storage::KeyValueStorage;

// A platform store that keeps what it is given and notes the order of the conflict hooks.
class RecordingCloudSave : public CloudSaveService {
public:
    using CloudSaveService::OnCloudDataConflicted;
    using CloudSaveService::WriteToCloud;
    std::vector<std::string> written;
    // Shared by the store's own hook and the OnConflict callback, so one vector shows which of
    // them ran first.
    std::vector<std::string> events;

protected:
    // Receives the finished record text. Overriding this name hides the inherited overloads, so
    // the using declarations above are what keep the no-argument and the key-and-document forms
    // callable from the tests.
    void WriteToCloud(const std::string& jsonData) override { written.push_back(jsonData); }
    void OnCloudDataConflicted(const Profile& profile) override { events.push_back("store:" + profile.Key); }
};

class CloudSaveTest : public testing::Test {
protected:
    CloudSaveTest()
    {
        // The storage instance outlives a single test, so one left by an earlier test is dropped
        // before the data folder changes.
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
    }
    ~CloudSaveTest() override
    {
        // The destructor body runs before the members are destroyed, so the storage is let go and
        // the override lifted while the temporary folder still exists.
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
    }
    void SetUp() override
    {
        m_backend.AddService(m_users);
        m_backend.AddService(m_state);
        m_backend.StartServices();
        m_cloud->OnConflict = [this](const CloudSaveService::Profile& profile) {
            m_cloud->events.push_back("callback:" + profile.Key);
        };
        // The cloud store is started by hand because it is not among the services registered with
        // the backend. The user and state services it draws on are already running by then.
        m_cloud->Start(&m_backend, &m_backend);
    }

    // Reads in binary so that records compare byte for byte. A file that can't be opened gives an
    // empty string.
    static std::string ReadFile(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    Engine::Testing::TempFolder m_data;
    ZindleTesting::FakeBackend m_backend;
    std::shared_ptr<UserService> m_users = std::make_shared<UserService>();
    std::shared_ptr<PrivateUserStateService> m_state = std::make_shared<PrivateUserStateService>();
    std::shared_ptr<RecordingCloudSave> m_cloud = std::make_shared<RecordingCloudSave>();
};

TEST_F(CloudSaveTest, TheRecordPackagesTheDocumentWithTheCurrentUsersLogins)
{
    m_state->SetUserStateData("coins", Core::JSONValue(5));
    // The form without arguments takes its document from the user state. With no key, version or
    // user set yet, the record has an empty key, version 0 and an empty login list.
    m_cloud->WriteToCloud();
    m_cloud->Version = 4;
    auto user = std::make_shared<User>("guid", "g-1", "tok-1");
    // An extra login follows the user's primary one in the "auth" list, and its missing token is
    // written as null, not left out.
    user->AllAuthServices.push_back(UserAuthService{"facebook", "fb-9", std::nullopt});
    m_users->SetCurrentUserReference(user);
    Core::JSONObject document;
    document.Set("words", Core::JSONValue(12));
    m_cloud->WriteToCloud("v3", document);

    ASSERT_EQ(m_cloud->written.size(), 2u);
    EXPECT_EQ(m_cloud->written[0], R"({"key":"","version":0,"data":{"coins":5},"auth":[]})");
    EXPECT_EQ(m_cloud->written[1], R"({"key":"v3","version":4,"data":{"words":12},"auth":[)"
                                   R"({"type":"guid","id":"g-1","token":"tok-1"},{"type":"facebook","id":"fb-9","token":null}]})");
    EXPECT_FALSE(m_backend.sent.size()) << "the cloud store is not the backend";
}

TEST_F(CloudSaveTest, OnlyAWellFormedProfileIsCapturedAndResolvingWritesItBack)
{
    // The JSON is well formed, but "X" is not the profile key, so the data is ignored.
    m_cloud->OnCloudDataConflicted("X", R"({"key":"v9","version":3,"data":{}})");
    // Each entry breaks one rule: not an object, not JSON, no key, no version, a version given as
    // text, a version one above the 32-bit maximum of 2147483647, or data that is a list.
    const char* ignored[] = {
        "[]",
        "not json",
        R"({"version":3,"data":{}})",
        R"({"key":"v9","data":{}})",
        R"({"key":"v9","version":"3","data":{}})",
        R"({"key":"v9","version":2147483648,"data":{}})",
        R"({"key":"v9","version":3,"data":[1]})",
    };
    for (const char* data : ignored)
        m_cloud->OnCloudDataConflicted(CloudSaveService::ProfileKey, data);
    EXPECT_FALSE(m_cloud->HasConflict());
    EXPECT_TRUE(m_cloud->events.empty());
    m_cloud->ResolveWithCloud();
    EXPECT_TRUE(m_cloud->written.empty()) << "without a conflict it only logs";

    m_cloud->OnCloudDataConflicted(CloudSaveService::ProfileKey, R"({"key":"v9","version":3,"data":{"coins":70}})");
    ASSERT_TRUE(m_cloud->HasConflict());
    EXPECT_EQ(m_cloud->ConflictedProfile->Version, 3);
    EXPECT_EQ(m_cloud->events, (std::vector<std::string>{"store:v9", "callback:v9"}));
    // Resolving keeps the key and data of the conflicted profile but stamps the store's own
    // Version: the profile came in with 3 and goes out with 0.
    m_cloud->ResolveWithCloud();
    EXPECT_FALSE(m_cloud->HasConflict());
    ASSERT_EQ(m_cloud->written.size(), 1u);
    EXPECT_EQ(m_cloud->written[0], R"({"key":"v9","version":0,"data":{"coins":70},"auth":[]})");
}

TEST_F(CloudSaveTest, TheFolderStoreReportsARecordAnotherCopyWroteAndReplacesItOnResolve)
{
    Engine::Testing::TempFolder shared;
    const auto folder = shared.Path() / "cloud";
    CloudSaveFolderService first(folder);
    CloudSaveFolderService second(folder); // opened before the first one writes
    first.Start(&m_backend, &m_backend);
    second.Start(&m_backend, &m_backend);
    Core::JSONObject mine;
    mine.Set("coins", Core::JSONValue(1));
    Core::JSONObject theirs;
    theirs.Set("coins", Core::JSONValue(99));

    first.Version = 7;
    first.WriteToCloud("theirs", theirs);
    const std::string written = ReadFile(first.RecordFile());
    EXPECT_EQ(written, R"({"key":"theirs","version":7,"data":{"coins":99},"auth":[]})");
    struct stat info {};
    ASSERT_EQ(::stat(first.RecordFile().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the record is readable and
    // writable by its owner alone, and the folder is open to its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // The second store has not seen the record now on disk, so its write turns into a conflict and
    // the file keeps its bytes.
    second.WriteToCloud("mine", mine);
    ASSERT_TRUE(second.HasConflict()) << "the other copy's record is reported, not overwritten";
    EXPECT_EQ(second.ConflictedProfile->Key, "theirs");
    EXPECT_EQ(second.ConflictedProfile->Version, 7);
    EXPECT_EQ(ReadFile(folder / CloudSaveFolderService::c_recordName), written);

    second.ResolveWithCloud();
    EXPECT_FALSE(second.HasConflict());
    EXPECT_EQ(ReadFile(folder / CloudSaveFolderService::c_recordName),
              R"({"key":"theirs","version":0,"data":{"coins":99},"auth":[]})");

    // A damaged record is replaced, not taken for a profile.
    std::ofstream(folder / CloudSaveFolderService::c_recordName) << "{damaged";
    // The temporary stream above closes at the end of its statement, so the damaged text is on
    // disk before this write looks at it.
    second.WriteToCloud("mine", mine);
    EXPECT_FALSE(second.HasConflict());
    EXPECT_EQ(ReadFile(folder / CloudSaveFolderService::c_recordName),
              R"({"key":"mine","version":0,"data":{"coins":1},"auth":[]})");
}

} // namespace
} // namespace Quendle::Corvane::Services
