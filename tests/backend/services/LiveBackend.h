#pragma once
// The real development server on a loopback port with the real transport in front of it,
// as the services meet it: a request manager, an error dispatch by backend error and HTTP
// status, and a service registry, all registered as the process-wide ones while this
// lives. Pump advances the transport (and the caller's frame, when given) until a condition
// holds or the wait runs out.

#include "backend/services/IOnlineServiceManager.h"
#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestErrorHandler.h"
#include "backend/transport/Request.h"
#include "backend/transport/RequestHasher.h"
#include "backend/transport/WWWRequestManager.h"
#include "tests/support/DevServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ZindleTesting {

class LiveBackend final : public Quendle::Corvane::IRequestErrorHandler, public Quendle::Corvane::IOnlineServiceManager {
public:
    explicit LiveBackend(std::vector<std::string> serverArguments = {}) : server(std::move(serverArguments))
    {
        const std::string secret = "zindle-dev-secret-01";
        const Quendle::Corvane::RequestHasher::Mask mask{0x5a, 0x1b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81,
                                                         0x92, 0xa3, 0xb4, 0xc5, 0xd6, 0xe7, 0xf8, 0x09};
        const std::vector<std::uint8_t> secretBytes(secret.begin(), secret.end());
        auto config = std::make_shared<Quendle::Corvane::ConnectionConfig>("dev", server.BaseUrl(), "zindle-dev", secretBytes);
        transport = std::make_unique<Quendle::Corvane::WWWRequestManager>(
            config, Quendle::Corvane::RequestHasher(secretBytes, mask), this, *client);
        Quendle::Corvane::CoreObjectManager::SetServerConnection(transport.get());
        Quendle::Corvane::CoreObjectManager::SetServiceManager(this);
    }
    ~LiveBackend() override
    {
        // The transport and then its own client go first, closing their connections, so the
        // server stops at once.
        transport.reset();
        client.reset();
        Quendle::Corvane::CoreObjectManager::Release(static_cast<Quendle::Corvane::IRequestManager*>(transport.get()));
        Quendle::Corvane::CoreObjectManager::Release(static_cast<Quendle::Corvane::IOnlineServiceManager*>(this));
    }

    // Services.
    const std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>>& Services() const override { return services; }
    void AddService(std::shared_ptr<Quendle::Corvane::OnlineService> service) override
    {
        services.push_back(std::move(service));
    }
    void StartServices()
    {
        for (const auto& service : services)
            service->Start(transport.get(), this);
    }

    // Error dispatch: by backend error first, then by HTTP status, in the order added.
    void HandleErrors(Quendle::Corvane::Request& request) override
    {
        if (!request.Status())
            return;
        for (const auto& handler : std::vector(m_byError[request.Status()->CorvaneError]))
            handler(request);
        for (const auto& handler : std::vector(m_byStatus[request.Status()->HttpStatusCode]))
            handler(request);
    }
    void AddErrorHandler(Quendle::Corvane::Error error, Quendle::Corvane::HandleRequestError handler) override
    {
        m_byError[error].push_back(std::move(handler));
    }
    void AddErrorHandler(std::int64_t status, Quendle::Corvane::HandleRequestError handler) override
    {
        m_byStatus[status].push_back(std::move(handler));
    }
    void RemoveErrorHandler(Quendle::Corvane::Error, const Quendle::Corvane::HandleRequestError&) override {}
    void RemoveErrorHandler(std::int64_t, const Quendle::Corvane::HandleRequestError&) override {}

    // Steps the transport (and `frame`) until `done` holds; false after `seconds`.
    bool Pump(const std::function<bool()>& done, const std::function<void()>& frame = {}, double seconds = 10.0)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            transport->UpdateRequests();
            client->Poll();
            if (frame)
                frame();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // Admin: make two accounts friends.
    void Befriend(std::int64_t a, std::int64_t b) const
    {
        const auto result = server.RunAdmin({"befriend", std::to_string(a), std::to_string(b)});
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }

    Zindle::Testing::DevServer server;
    std::unique_ptr<Engine::Net::WebClient> client = std::make_unique<Engine::Net::WebClient>();
    std::unique_ptr<Quendle::Corvane::WWWRequestManager> transport;
    std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>> services;

private:
    std::map<Quendle::Corvane::Error, std::vector<Quendle::Corvane::HandleRequestError>> m_byError;
    std::map<std::int64_t, std::vector<Quendle::Corvane::HandleRequestError>> m_byStatus;
};

} // namespace ZindleTesting
