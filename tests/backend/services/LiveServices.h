#pragma once
// The game's real transport talking to the real development server: starts zindle-server
// on a free loopback port (its committed development settings), points a signed transport
// at it and keeps a service registry the test adds services to. Frames run on a virtual
// clock with short real pauses until the awaited call completes.

#include "backend/login/User.h"
#include "backend/login/UserService.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/IRequestErrorHandler.h"
#include "backend/transport/RequestHasher.h"
#include "backend/transport/WWWRequestManager.h"
#include "engine/net/WebClient.h"
#include "tests/backend/transport/TransportTestSupport.h"
#include "tests/support/DevServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZindleTesting {

class LiveServices : public Quendle::Corvane::IOnlineServiceManager {
public:
    class NoErrorHandling final : public Quendle::Corvane::IRequestErrorHandler {
    public:
        void HandleErrors(Quendle::Corvane::Request&) override {}
        void AddErrorHandler(Quendle::Corvane::Error, Quendle::Corvane::HandleRequestError) override {}
        void AddErrorHandler(std::int64_t, Quendle::Corvane::HandleRequestError) override {}
        void RemoveErrorHandler(Quendle::Corvane::Error, const Quendle::Corvane::HandleRequestError&) override {}
        void RemoveErrorHandler(std::int64_t, const Quendle::Corvane::HandleRequestError&) override {}
    };

    explicit LiveServices(std::vector<std::string> serverArguments = {})
        : server(std::move(serverArguments))
        , transport(std::make_shared<Quendle::Corvane::ConnectionConfig>("dev", server.BaseUrl(), "zindle-dev", Secret()),
                    Quendle::Corvane::RequestHasher(Secret(), Mask()), &handler, client)
    {
        transport.SetAppVersionSource([] { return std::string("1.0"); });
        frames.after = [this] { transport.UpdateRequests(); };
    }

    // The development settings with the authored polls and events of the service tests.
    static std::vector<std::string> WithTestConfig()
    {
        return {"--config-dir", std::string(ZINDLE_SOURCE_DIR) + "/tests/backend/services/data/config"};
    }

    static std::vector<std::uint8_t> Secret()
    {
        const std::string text = "zindle-dev-secret-01";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }
    static Quendle::Corvane::RequestHasher::Mask Mask()
    {
        return {0x5a, 0x1b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81, 0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8, 0x09};
    }

    const std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>>& Services() const override { return services; }
    void AddService(std::shared_ptr<Quendle::Corvane::OnlineService> service) override
    {
        services.push_back(std::move(service));
    }
    void StartServices()
    {
        for (const auto& service : services)
            service->Start(&transport, this);
    }

    template <typename Handle>
    bool Await(const Handle& operation)
    {
        return operation != nullptr && frames.Until([&] { return operation->IsComplete(); });
    }
    bool AwaitFlag(const bool& done)
    {
        return frames.Until([&] { return done; });
    }

    // A fresh guid account logged in through the user service, made its current user.
    std::shared_ptr<Quendle::Corvane::User> NewPlayer(Quendle::Corvane::UserService& users)
    {
        std::shared_ptr<Quendle::Corvane::User> created;
        auto creating = users.CreateAnonymousUser(
            [&](bool, std::shared_ptr<Quendle::Corvane::User> user, const auto&) { created = std::move(user); });
        if (!Await(creating) || !created)
            return nullptr;
        std::shared_ptr<Quendle::Corvane::User> loggedIn;
        auto login = users.Login([&](bool, std::shared_ptr<Quendle::Corvane::User> user,
                                     const auto&) { loggedIn = std::move(user); },
                                 "guid", created->PrimaryToken());
        if (!Await(login) || !loggedIn)
            return nullptr;
        users.SetCurrentUserReference(loggedIn);
        return loggedIn;
    }

    Zindle::Testing::DevServer server;
    ::Engine::Net::WebClient client;
    NoErrorHandling handler;
    VirtualFrames frames;
    Quendle::Corvane::WWWRequestManager transport;
    std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>> services;
};

} // namespace ZindleTesting
