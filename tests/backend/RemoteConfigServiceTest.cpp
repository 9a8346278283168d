/*
 * Checks how the remote config service stores its resources: an update changes the existing
 * object, so that holders of a pointer see the new version, state and values. A scripted subclass
 * replaces the server request and feeds its answers through the base class's own PutResource.
 */
#include "backend/services/RemoteConfigService.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quendle::Corvane {
namespace {

using State = RemoteConfigResource::ResourceState;

// Answers each request from the resources scripted before it.
class ScriptedRemoteConfigService final : public RemoteConfigService {
public:
    // `keyValues` without a value means that the answer brought none, which is not the same as
    // bringing an empty set.
    struct Answer {
        std::string name;
        std::string version;
        std::optional<RemoteConfigResource::Data> keyValues;
    };

    // Everything happens inside the call: the resources are stored first, then the operation
    // completes, then the callback runs. The tests therefore have nothing to wait for.
    std::shared_ptr<AsyncCorvaneOperation<bool>> RequestLatestConfig(bool, ConfigsRetrieved onConfigsRetrieved) override
    {
        auto operation = std::make_shared<AsyncCorvaneOperation<bool>>();
        for (const Answer& answer : answers)
            PutResource(answer.name, answer.version, State::LoadedOnline, answer.keyValues);
        SetConfigLoadedFromServer(true);
        operation->Complete(true);
        if (onConfigsRetrieved)
            onConfigsRetrieved(true);
        return operation;
    }

    void LoadOffline(const Answer& answer) { PutResource(answer.name, answer.version, State::LoadedOffline, answer.keyValues); }
    void Drop(std::string_view name) { DropResource(name); }

    std::vector<Answer> answers;
};

TEST(RemoteConfigServiceTest, ResourcesAreUpdatedInPlace)
{
    ScriptedRemoteConfigService service;
    EXPECT_EQ(service.GetResource("Settings"), nullptr);
    service.LoadOffline({"Settings", "3", RemoteConfigResource::Data{{"StartTime", "30"}, {"Bonus", "2"}}});

    // Held across all the updates below, to prove that they reach this same object.
    const std::shared_ptr<RemoteConfigResource> kept = service.GetResource("Settings");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Version(), "3");
    EXPECT_EQ(kept->State(), State::LoadedOffline);
    EXPECT_FALSE(service.ConfigLoadedFromServer());

    service.answers = {{"Settings", "4", RemoteConfigResource::Data{{"StartTime", "45"}}}};
    bool reported = false;
    const auto operation = service.RequestLatestConfig(false, [&reported](bool ok) { reported = ok; });
    EXPECT_TRUE(operation->IsSuccessful());
    EXPECT_TRUE(reported);
    EXPECT_TRUE(service.ConfigLoadedFromServer());
    EXPECT_EQ(service.GetResource("Settings"), kept);
    EXPECT_EQ(kept->Version(), "4");
    EXPECT_EQ(kept->State(), State::LoadedOnline);
    EXPECT_EQ(kept->GetResourceValue("StartTime", "0"), "45");
    // New values replace the old set as a whole. "Bonus" was only in version 3, so the given
    // default comes back.
    EXPECT_EQ(kept->GetResourceValue("Bonus", "none"), "none");

    // An answer without key/values keeps the held ones.
    service.answers = {{"Settings", "5", std::nullopt}};
    service.RequestLatestConfig(true, {});
    EXPECT_EQ(kept->Version(), "5");
    // The one value left is the "StartTime" from version 4.
    EXPECT_EQ(kept->ResourceData().size(), 1u);

    service.Drop("Settings");
    EXPECT_EQ(service.GetResource("Settings"), nullptr);
    // Dropping removes the resource from the service only; the shared pointer keeps the object
    // alive and unchanged.
    EXPECT_EQ(kept->Version(), "5");
    EXPECT_TRUE(service.Resources().empty());
}

} // namespace
} // namespace Quendle::Corvane
