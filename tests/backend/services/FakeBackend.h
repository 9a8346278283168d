#pragma once
// A scripted backend connection for service tests: every call a service sends is kept with
// its path, arguments and session, and completes only when the test answers it (with a
// JSON object, a backend error or a transport failure). While not ready, calls complete at
// once as the connection's ready gate does. Installs itself for its lifetime; also
// registers itself and a service registry as the process-wide ones.

#include "backend/services/IOnlineServiceManager.h"
#include "backend/login/User.h"
#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "backend/transport/Request.h"
#include "backend/transport/RequestStatus.h"
#include "core/json/JSON.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ZindleTesting {

class FakeBackend final : public Quendle::Corvane::IRequestManager, public Quendle::Corvane::IOnlineServiceManager {
public:
    struct Sent {
        std::string url;
        Quendle::Core::JSONObject arguments;
        bool requiresSession = true;
        bool verifyMessage = true;
        std::string session;
        std::shared_ptr<Quendle::Corvane::Request> request;
    };

    FakeBackend()
    {
        Quendle::Corvane::CoreObjectManager::SetServerConnection(this);
        Quendle::Corvane::CoreObjectManager::SetServiceManager(this);
    }
    ~FakeBackend() override
    {
        Quendle::Corvane::CoreObjectManager::Release(static_cast<IRequestManager*>(this));
        Quendle::Corvane::CoreObjectManager::Release(static_cast<IOnlineServiceManager*>(this));
    }

    bool IsReady() const override { return ready; }
    float RequestTimeout() const override { return 15.0f; }
    void SetRequestTimeout(float) override {}
    void UpdateRequests() override {}
    void SendRequest(std::shared_ptr<Quendle::Corvane::Request> request) override
    {
        if (!ready) {
            request->Complete(
                Quendle::Corvane::RequestStatus(Quendle::Corvane::Error::ServiceUnavailable, "SERVER NOT READY!", -1),
                std::nullopt);
            return;
        }
        sent.push_back({request->URL(), request->RequestData(), request->RequiresSession(), request->VerifyMessage(),
                        request->User() ? request->User()->SessionID : std::string(), request});
    }
    void SetLanguageAcceptHeader(std::string_view) override {}
    const std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>>& Services() const override { return services; }
    void AddService(std::shared_ptr<Quendle::Corvane::OnlineService> service) override
    {
        services.push_back(std::move(service));
    }
    void StartServices()
    {
        for (const auto& service : services)
            service->Start(this, this);
    }

    // The arguments of call `index` as compact JSON.
    std::string Arguments(std::size_t index) const
    {
        return Quendle::Core::JSON::Serialise(Quendle::Core::JSONValue(sent.at(index).arguments)).value_or("?");
    }
    // Completes the oldest unanswered call with the answer `json` (an object).
    void Answer(std::string_view json) { Answer(NextOpen(), json); }
    void Answer(std::size_t index, std::string_view json)
    {
        const Quendle::Core::JSONValue value = Quendle::Core::JSON::Deserialise(json);
        ASSERT_NE(value.AsObject(), nullptr) << json;
        sent.at(index).request->Complete(std::nullopt, *value.AsObject());
    }
    void Fail(Quendle::Corvane::Error error, std::string description = "refused")
    {
        sent.at(NextOpen()).request->Complete(Quendle::Corvane::RequestStatus(error, std::move(description), 200),
                                              std::nullopt);
    }
    std::size_t NextOpen() const
    {
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (!sent[i].request->IsComplete())
                return i;
        }
        ADD_FAILURE() << "no call is waiting for an answer";
        return sent.size();
    }
    std::size_t OpenCount() const
    {
        std::size_t open = 0;
        for (const Sent& call : sent)
            open += call.request->IsComplete() ? 0 : 1;
        return open;
    }

    bool ready = true;
    std::vector<Sent> sent;
    std::vector<std::shared_ptr<Quendle::Corvane::OnlineService>> services;
};

} // namespace ZindleTesting
