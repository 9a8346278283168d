/*
 * Checks the global access points for the server connection and the service manager, the lookup of
 * services by type, and the addresses that services build. The fakes stand in for both interfaces,
 * and the tests register plain pointers to them, which leaves ownership with the test.
 */
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/OnlineService.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "backend/transport/Request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quendle::Corvane {
namespace {

// Records the language headers it is given and lets the test set readiness; sending and updating
// do nothing.
class FakeConnection final : public IRequestManager {
public:
    float RequestTimeout() const override { return 15.0f; }
    void SetRequestTimeout(float) override {}
    void SendRequest(std::shared_ptr<Quendle::Corvane::Request>) override {}
    void UpdateRequests() override {}
    bool IsReady() const override { return ready; }
    void SetLanguageAcceptHeader(std::string_view content) override { headers.emplace_back(content); }

    bool ready = false;
    std::vector<std::string> headers;
};

// Keeps the services in the order they were added, which the lookup by type depends on.
class FakeRegistry final : public IOnlineServiceManager {
public:
    const std::vector<std::shared_ptr<OnlineService>>& Services() const override { return m_services; }
    void AddService(std::shared_ptr<OnlineService> service) override { m_services.push_back(std::move(service)); }

private:
    std::vector<std::shared_ptr<OnlineService>> m_services;
};

// Overrides neither name nor version, so its addresses are the bare path. The derived class below
// lets the lookup tell "is a kind of" from "is exactly".
class AlphaService : public OnlineService {};
class DerivedAlphaService final : public AlphaService {};
class BetaService final : public OnlineService {
public:
    std::optional<std::string> ServiceURLName() const override { return "beta"; }
    std::optional<std::string> ServiceVersionString() const override { return "1.2"; }
};

class CoreObjectManagerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The registrations are global and would outlive the test, while the fakes are locals of
        // its body. Clearing them here also covers a test that an ASSERT ended early.
        CoreObjectManager::SetServerConnection(nullptr);
        CoreObjectManager::SetServiceManager(nullptr);
    }
};

TEST_F(CoreObjectManagerTest, AbsentUntilRegisteredAndReleasedOnlyByItsRegistrant)
{
    EXPECT_EQ(CoreObjectManager::ServerConnection(), nullptr);
    EXPECT_EQ(CoreObjectManager::ServiceManager(), nullptr);

    FakeConnection connection;
    FakeRegistry registry;
    CoreObjectManager::SetServerConnection(&connection);
    CoreObjectManager::SetServiceManager(&registry);
    // An ASSERT, because the next line calls through the pointer.
    ASSERT_EQ(CoreObjectManager::ServerConnection(), &connection);
    CoreObjectManager::ServerConnection()->SetLanguageAcceptHeader("es,en;q=0.7,*;q=0.5");
    EXPECT_EQ(connection.headers, std::vector<std::string>{"es,en;q=0.7,*;q=0.5"});

    FakeConnection other;
    FakeRegistry otherRegistry;
    // Neither object is the registered one, so both calls must leave the registrations alone. This
    // lets an old owner go away without removing its successor.
    CoreObjectManager::Release(&other);
    CoreObjectManager::Release(&otherRegistry);
    EXPECT_EQ(CoreObjectManager::ServerConnection(), &connection);
    EXPECT_EQ(CoreObjectManager::ServiceManager(), &registry);
    CoreObjectManager::Release(&connection);
    CoreObjectManager::Release(&registry);
    EXPECT_EQ(CoreObjectManager::ServerConnection(), nullptr);
    EXPECT_EQ(CoreObjectManager::ServiceManager(), nullptr);
}

TEST_F(CoreObjectManagerTest, GetServiceAnswersTheFirstOfItsKindInListOrder)
{
    FakeRegistry registry;
    EXPECT_EQ(registry.GetService<AlphaService>(), nullptr);

    auto beta = std::make_shared<BetaService>();
    auto derived = std::make_shared<DerivedAlphaService>();
    auto alpha = std::make_shared<AlphaService>();
    registry.AddService(beta);
    registry.AddService(derived);
    registry.AddService(alpha);
    // The derived service was added before the plain one and counts as an AlphaService, so it
    // wins. Asking for OnlineService matches all three and gives the first, beta.
    EXPECT_EQ(registry.GetService<AlphaService>(), derived);
    EXPECT_EQ(registry.GetService<DerivedAlphaService>(), derived);
    EXPECT_EQ(registry.GetService<BetaService>(), beta);
    EXPECT_EQ(registry.GetService<OnlineService>(), beta);
}

TEST_F(CoreObjectManagerTest, ServiceAddressesFollowTheirNameAndVersion)
{
    // Name and version each become a path segment in front of the call. The path may come with or
    // without its leading slash, as the two lines show.
    EXPECT_EQ(BetaService().GetServiceURL("user/get"), "/beta/1.2/user/get");
    EXPECT_EQ(AlphaService().GetServiceURL("/app_config/get"), "/app_config/get");
}

} // namespace
} // namespace Quendle::Corvane
