/*
 * Leads a RemoteConfigService through backend answers, restarts from its offline copy and payload
 * downloads, and checks which addresses WWWDownloader lets through. The fixture keeps storage in a
 * temporary folder and swaps the network for a fetcher that notes each address and parks its
 * callback. A test then ends each download by hand, in the order it wants, and looks at the
 * service in between. Storage is shared by the whole process, so it is reset before and after each
 * test.
 */
#include "backend/services/RemoteConfigService.h"
#include "backend/services/WWWDownloader.h"
#include "core/json/JSON.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DataFolder.h"
#include "storage/KeyValueStorage.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Quendle::Corvane {
namespace {

using Core::Storage::KeyValueStorage;
using PayloadState = RemoteConfigResource::PayloadState;

// The object is copied out because the parsed value is local. A text that is not an object is
// reported and replaced by an empty object, so the caller needs no null check.
Core::JSONObject Tree(std::string_view json)
{
    const Core::JSONValue value = Core::JSON::Deserialise(json);
    EXPECT_NE(value.AsObject(), nullptr) << json;
    return value.AsObject() != nullptr ? *value.AsObject() : Core::JSONObject();
}

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class RemoteConfigMergeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Any instance left by earlier code goes first; it could still hold values from a folder
        // other than the one set next.
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride(m_data.Path());
        m_downloader = &Engine::GameObject::Create("Corvane").AddComponent<WWWDownloader>();
        // The sole host on the list. The payload tests rely on addresses elsewhere being turned
        // away.
        m_downloader->SetAllowedHosts({"cdn.example"});
        // Runs in place of a real transfer and returns without calling `done`, so a download stays
        // open until the test calls its entry in `pending`.
        m_downloader->SetFetcher([this](const std::string& url, WWWDownloader::FetchDone done) {
            fetched.push_back(url);
            pending[url] = std::move(done);
        });
        m_service.SetDownloader(m_downloader);
        // Start reads the offline copy, so storage must already point at the empty folder.
        m_service.Start(nullptr, nullptr);
    }
    // Storage is let go while its folder is still there: m_data is destroyed only after this
    // method.
    void TearDown() override
    {
        KeyValueStorage::DisposeInstance();
        Engine::DataFolder::SetOverride({});
    }
    // The payload answer for a description of `content`: its CRC and SHA-256.
    static std::string Payload(std::string_view url, std::string_view content, std::string_view hash = {})
    {
        // A given hash replaces the computed one while the CRC still fits the content, which
        // allows a description that passes one check and fails the other.
        const auto bytes = Bytes(content);
        return std::string(R"({"guid": "g", "id": 1, "url": ")") + std::string(url) + R"(", "hash": ")" +
               (hash.empty() ? WWWDownloader::Sha256Hex(bytes) : std::string(hash)) + R"(", "alias": "a", "crc": )" +
               std::to_string(WWWDownloader::Crc32(bytes)) + R"(, "version": 1})";
    }
    std::string StoredCopy() const
    {
        std::string text;
        KeyValueStorage::TryGetValue(RemoteConfigService::c_offlineResourcesKey, text);
        return text;
    }

    Engine::Testing::TempFolder m_data;
    // Must stay above m_runtime, which is built from it; members are initialised in the order they
    // are declared.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    // Not owned: the component belongs to its game object.
    WWWDownloader* m_downloader = nullptr;
    RemoteConfigService m_service;
    std::vector<std::string> fetched;
    // Keyed by address, so a second fetch of the same address would replace the first callback.
    std::map<std::string, WWWDownloader::FetchDone> pending;
};

// An answer is the complete new set: what it does not name is dropped, and what it names keeps its
// object, so a pointer handed out earlier sees the new values.
TEST_F(RemoteConfigMergeTest, AnAnswerReplacesTheHeldSetAndTheOfflineCopy)
{
    ASSERT_TRUE(m_service.ApplyAnswer(Tree(R"({"resources": [
        {"resource_name": "Settings", "resource_version": "1", "key_values": {"A": "1", "B": "2"}},
        {"resource_name": "Other", "resource_version": "4", "key_values": {}}]})")));
    const std::shared_ptr<RemoteConfigResource> settings = m_service.GetResource("Settings");
    ASSERT_TRUE(settings);

    // The entry without a name is passed over and does not fail the answer.
    ASSERT_TRUE(m_service.ApplyAnswer(Tree(R"({"resources": [
        {"resource_name": "Settings", "resource_version": "2", "key_values": {"A": "9", "N": 5}},
        {"resource_version": "3"}]})")));
    EXPECT_EQ(m_service.GetResource("Settings"), settings) << "updated in place";
    EXPECT_EQ(settings->Version(), "2");
    // The values are replaced as a whole, so "B" is gone, and "N" is left out because its value is
    // not text.
    EXPECT_EQ(settings->ResourceData(), (RemoteConfigResource::Data{{"A", "9"}}));
    EXPECT_EQ(settings->State(), RemoteConfigResource::ResourceState::LoadedOnline);
    EXPECT_FALSE(m_service.GetResource("Other")) << "not named, so dropped";
    EXPECT_EQ(StoredCopy(),
              R"([{"resource_name":"Settings","resource_version":"2","key_values":{"A":"9"}}])");

    // Named without key/values: the values stay.
    ASSERT_TRUE(m_service.ApplyAnswer(Tree(R"({"resources": [{"resource_name": "Settings", "resource_version": "3"}]})")));
    EXPECT_EQ(settings->GetResourceValue("A", "x"), "9");

    // After a restart without network the last answer is there, offline.
    RemoteConfigService restarted;
    // A second service reads the same storage. It finds version 3 with the values from version 2,
    // since the last answer brought none.
    restarted.Start(nullptr, nullptr);
    ASSERT_TRUE(restarted.GetResource("Settings"));
    EXPECT_EQ(restarted.GetResource("Settings")->State(), RemoteConfigResource::ResourceState::LoadedOffline);
    EXPECT_EQ(restarted.GetResource("Settings")->Version(), "3");

    // A "resources" that is not a list refuses the whole answer, and the held set stays as it was.
    EXPECT_FALSE(m_service.ApplyAnswer(Tree(R"({"resources": {"Settings": 1}})")));
    EXPECT_EQ(settings->Version(), "3");
}

// Text that is not JSON, an object in place of the list, a list without objects and an empty text
// must each leave the service empty and usable.
TEST_F(RemoteConfigMergeTest, ADamagedOfflineCopyLeavesNoResources)
{
    for (const char* stored : {"not json", R"({"resource_name": "Settings"})", "[1, [2]]", ""}) {
        KeyValueStorage::SetValue(RemoteConfigService::c_offlineResourcesKey, Core::Storage::Value(std::string(stored)));
        m_service.Start(nullptr, nullptr);
        EXPECT_TRUE(m_service.Resources().empty()) << stored;
    }
    // The same key may also hold a value of another type, here an integer instead of text.
    KeyValueStorage::SetValue(RemoteConfigService::c_offlineResourcesKey, Core::Storage::Value(std::int32_t(5)));
    m_service.Start(nullptr, nullptr);
    EXPECT_TRUE(m_service.Resources().empty());
}

TEST_F(RemoteConfigMergeTest, APayloadIsReadableOnlyAfterItsCrcAndHashCheck)
{
    const std::string good = Payload("https://cdn.example/good.bundle", "good bytes");
    // The CRC is right for "expected" but the hash is not, so the hash check alone has to catch
    // it.
    const std::string forged = Payload("https://cdn.example/forged.bundle", "expected", std::string(64, 'a'));
    ASSERT_TRUE(m_service.ApplyAnswer(Tree(R"({"resources": [
        {"resource_name": "Good", "resource_version": "1", "payload": )" + good + R"(},
        {"resource_name": "Forged", "resource_version": "1", "payload": )" + forged + R"(},
        {"resource_name": "Elsewhere", "resource_version": "1", "payload": )" +
                                           Payload("https://evil.example/x", "x") + R"(},
        {"resource_name": "Plain", "resource_version": "1"}]})")));
    std::vector<bool> reports;
    const auto operation = m_service.DownloadConfigPayloads([&](bool ok) { reports.push_back(ok); });
    // The fetches are expected in alphabetical order, not in the order of the answer.
    EXPECT_EQ(fetched, (std::vector<std::string>{"https://cdn.example/forged.bundle", "https://cdn.example/good.bundle"}))
        << "the host off the list is never fetched";
    // "Elsewhere" has failed already, but the report waits for the two downloads still open.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(m_service.GetResource("Elsewhere")->PayloadLoadedState(), PayloadState::Error);
    EXPECT_EQ(m_service.GetResource("Plain")->PayloadLoadedState(), PayloadState::None);

    pending.at("https://cdn.example/good.bundle")(std::nullopt, Bytes("good bytes"));
    EXPECT_EQ(m_service.GetResource("Good")->PayloadLoadedState(), PayloadState::Downloaded);
    EXPECT_EQ(m_service.GetResource("Good")->Payload()->Bytes(), Bytes("good bytes"));
    EXPECT_TRUE(reports.empty());

    // These bytes match the CRC, so a check that stopped there would let them through. After the
    // refusal none of them can be read.
    pending.at("https://cdn.example/forged.bundle")(std::nullopt, Bytes("expected"));
    EXPECT_EQ(m_service.GetResource("Forged")->PayloadLoadedState(), PayloadState::Error);
    EXPECT_TRUE(m_service.GetResource("Forged")->Payload()->Bytes().empty());
    // One report covers the whole batch, and a single failure makes it false.
    EXPECT_EQ(reports, (std::vector<bool>{false}));
    EXPECT_TRUE(operation->IsComplete());
    EXPECT_FALSE(operation->Data());
    // True although two payloads failed: it tells that loading has ended, not that it went well.
    EXPECT_TRUE(m_service.ConfigPayloadsLoaded());

    // The same hash and CRC again: nothing is fetched a second time; the failed ones retry.
    fetched.clear();
    // The resource version moves from 1 to 2 while the payload stays the same, so a new version
    // alone must not start a download.
    ASSERT_TRUE(m_service.ApplyAnswer(Tree(R"({"resources": [
        {"resource_name": "Good", "resource_version": "2", "payload": )" + good + R"(}]})")));
    m_service.DownloadConfigPayloads({});
    EXPECT_TRUE(fetched.empty());
}

// Both reports come inside the call, since no fetch is left to wait for: true when there is
// nothing to load, false when the one payload has no address.
TEST_F(RemoteConfigMergeTest, WithNoPayloadsALoadReportsAtOnceAndAnEmptyAddressCountsAsFailed)
{
    std::vector<bool> reports;
    m_service.DownloadConfigPayloads([&](bool ok) { reports.push_back(ok); });
    EXPECT_EQ(reports, (std::vector<bool>{true}));
    ASSERT_TRUE(m_service.ApplyAnswer(Tree(R"({"resources": [{"resource_name": "R", "resource_version": "1",
        "payload": {"guid": "g", "id": 1, "url": "", "hash": "h", "alias": "a", "crc": 1, "version": 1}}]})")));
    m_service.DownloadConfigPayloads([&](bool ok) { reports.push_back(ok); });
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

// Scheme and host are compared without regard to case, and a port may be given. The host must
// match as a whole, so the listed name does not count as a prefix, in the path or behind a user
// name. Plain http is left to loopback addresses.
TEST(WWWDownloaderTest, OnlyListedHttpsHostsAndLoopbackHttp)
{
    WWWDownloader downloader;
    downloader.SetAllowedHosts({"cdn.example"});
    for (const char* allowed : {"https://cdn.example/a", "HTTPS://CDN.EXAMPLE:443/a", "http://127.0.0.1:8080/x",
                                "http://localhost/x", "http://[::1]:9/x"})
        EXPECT_TRUE(downloader.IsAllowed(allowed)) << allowed;
    for (const char* refused : {"http://cdn.example/a", "https://cdn.example.evil/a", "https://user@cdn.example/a",
                                "file:///etc/passwd", "https://evil.example/cdn.example", "ftp://cdn.example/a",
                                "http://127.0.0.1.evil/x", ""})
        EXPECT_FALSE(downloader.IsAllowed(refused)) << refused;
}

} // namespace
} // namespace Quendle::Corvane
