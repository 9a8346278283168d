#pragma once
// Test doubles of the backend seams the remote settings read: a connection whose readiness
// the test sets, a service registry, and a remote configuration whose requests the test
// answers (with a "Settings" resource, with none, or as a failure).

#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/RemoteConfigService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "backend/transport/Request.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZindleTesting {

using Quendle::Corvane::AsyncCorvaneOperation;
using Quendle::Corvane::RemoteConfigResource;
using Data = RemoteConfigResource::Data;

class FakeConnection final : public Quendle::Corvane::IRequestManager {
public:
    float RequestTimeout() const override { return 15.0f; }
    void SetRequestTimeout(float) override {}
    void SendRequest(std::shared_ptr<Quendle::Corvane::Request>) override {}
    void UpdateRequests() override {}
    bool IsReady() const override { return ready; }
    void SetLanguageAcceptHeader(std::string_view) override {}
    bool ready = true;
};

class FakeServices final : public Quendle::Corvane::IOnlineServiceManager {
public:
    const std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>>& Services() const override { return services; }
    void AddService(std::shared_ptr<Quendle::Corvane::OnlineService> service) override
    {
        services.push_back(std::move(service));
    }
    std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>> services;
};

// Each request is answered when the test says so: with the scripted "Settings" (or none),
// or as a failed request.
class FakeRemoteConfig final : public Quendle::Corvane::RemoteConfigService {
public:
    std::shared_ptr<AsyncCorvaneOperation<bool>> RequestLatestConfig(bool forceGetAll, ConfigsRetrieved) override
    {
        EXPECT_FALSE(forceGetAll);
        ++requests;
        pending = std::make_shared<AsyncCorvaneOperation<bool>>(std::make_shared<Quendle::Corvane::Request>("config"));
        return pending;
    }
    void Answer(std::optional<std::pair<std::string, Data>> settings)
    {
        if (settings) {
            PutResource("Settings", settings->first, RemoteConfigResource::ResourceState::LoadedOnline, settings->second);
        }
        std::const_pointer_cast<Quendle::Corvane::Request>(pending->Request())->Complete(std::nullopt, std::nullopt);
        pending->Complete(true);
    }
    void Fail() { pending->Complete(false); }
    void Offline(std::string version, Data data)
    {
        PutResource("Settings", std::move(version), RemoteConfigResource::ResourceState::LoadedOffline, std::move(data));
    }

    int requests = 0;
    std::shared_ptr<AsyncCorvaneOperation<bool>> pending;
};

// Registers the doubles with the backend registry while it lives.
struct RemoteConfigScope {
    RemoteConfigScope()
    {
        Quendle::Corvane::CoreObjectManager::SetServerConnection(&connection);
        Quendle::Corvane::CoreObjectManager::SetServiceManager(&services);
        services.AddService(service);
    }
    ~RemoteConfigScope()
    {
        Quendle::Corvane::CoreObjectManager::Release(&connection);
        Quendle::Corvane::CoreObjectManager::Release(&services);
    }
    RemoteConfigScope(const RemoteConfigScope&) = delete;
    RemoteConfigScope& operator=(const RemoteConfigScope&) = delete;

    FakeConnection connection;
    FakeServices services;
    std::shared_ptr<FakeRemoteConfig> service = std::make_shared<FakeRemoteConfig>();
};

} // namespace ZindleTesting
