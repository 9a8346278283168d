/*
 * Checks when a backend operation counts as successful, that a request can be completed only once,
 * and how a coroutine waits for an operation. The first two tests call the objects directly. The
 * last one drives an engine runtime by hand on a virtual clock, so its frames pass only when the
 * test steps them.
 */
#include "backend/services/AsyncCorvaneOperation.h"
#include "backend/transport/Request.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace Quendle::Corvane {
namespace {

// Exists only because a coroutine has to be started from a component.
class Host final : public Engine::Component {
    ENGINE_COMPONENT(Host, "Tests.CorvaneOperationHost")
};

// `resumedAt` stays empty for as long as the wait lasts. Both arguments are references, so they
// must outlive the coroutine.
Engine::Task AwaitOperation(AsyncCorvaneOperation<bool>& operation, std::optional<int>& resumedAt)
{
    co_await operation;
    resumedAt = Engine::Time::frameCount();
}

std::shared_ptr<Request> Completed(std::optional<RequestStatus> status)
{
    auto request = std::make_shared<Request>("/app_config/get");
    request->Complete(std::move(status), std::nullopt);
    return request;
}

TEST(AsyncCorvaneOperationTest, SuccessNeedsCompletionAndASuccessfulRequest)
{
    struct Case {
        const char* name;
        std::shared_ptr<Request> request;
        bool complete;
        bool successful;
    };
    // A missing request or a missing status does not count against the operation, while an error
    // or an HTTP code such as 404 does, even next to Error::None.
    const Case cases[] = {
        {"no request, not complete", nullptr, false, false},
        {"no request, complete", nullptr, true, true},
        {"request in flight", std::make_shared<Request>("/time"), true, false},
        {"request without status", Completed(std::nullopt), true, true},
        {"request with None", Completed(RequestStatus(Error::None, "", 200)), true, true},
        {"request not ready", Completed(RequestStatus(Error::ServiceUnavailable, "SERVER NOT READY!", -1)), true, false},
        {"request with HTTP 404 only", Completed(RequestStatus(Error::None, "", 404)), true, false},
    };
    for (const Case& c : cases) {
        AsyncCorvaneOperation<bool> operation(c.request);
        EXPECT_EQ(operation.Request(), c.request) << c.name;
        // The data is true in the failing cases as well, so there the false result can only come
        // from the request.
        if (c.complete)
            operation.Complete(true);
        EXPECT_EQ(operation.IsSuccessful(), c.successful) << c.name;
    }
}

TEST(AsyncCorvaneOperationTest, ARequestCompletesOnceAndCallsBackOnce)
{
    int calls = 0;
    Request request("/handshake", [&calls](Request&) { ++calls; });
    request.Complete(RequestStatus("first", -1), std::nullopt);
    // This second completion must change nothing: the first status stays, no response data appears
    // and the callback is not run again.
    request.Complete(std::nullopt, Core::JSONObject());
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(request.Status());
    EXPECT_EQ(request.Status()->Description, "first");
    EXPECT_EQ(request.Status()->CorvaneError, Error::Unknown);
    EXPECT_FALSE(request.ResponseData());
    EXPECT_FALSE(request.IsSuccessful());
    EXPECT_EQ(RequestStatus(Error::Unknown, "e", 404).CorvaneError, Error::Unknown);
}

TEST(AsyncCorvaneOperationTest, AwaitingChecksEachFrameAndEndsAtOnceWhenComplete)
{
    auto clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime runtime(clock);
    Host& host = Engine::GameObject::Create("host").AddComponent<Host>();
    const auto frame = [&] {
        clock->Advance(0.1);
        runtime.Step();
    };

    AsyncCorvaneOperation<bool> pending;
    std::optional<int> resumedAt;
    host.StartCoroutine(AwaitOperation(pending, resumedAt));
    frame();
    frame();
    EXPECT_FALSE(resumedAt);
    // The data is false on purpose: completion ends the wait, whatever the result.
    pending.Complete(false);
    frame();
    EXPECT_TRUE(resumedAt);
    EXPECT_FALSE(pending.Data());

    AsyncCorvaneOperation<bool> done;
    done.Complete(true);
    std::optional<int> atOnce;
    // No frame is stepped after this, so the coroutine must run to its end inside the call.
    host.StartCoroutine(AwaitOperation(done, atOnce));
    EXPECT_TRUE(atOnce);
}

} // namespace
} // namespace Quendle::Corvane
