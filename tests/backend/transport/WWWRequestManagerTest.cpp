/*
 * Drives the transport against a loopback peer that verifies signatures, covering signed bodies,
 * status mapping, time-outs with re-sends, cancelling, headers and log masking. Sending only
 * starts a request; the peer answers on its own threads, and the request completes as the test
 * runs frames, each of which ends with a sweep of the transport. Time-outs follow virtual time
 * while the peer works in real time. Where the two must not drift apart, tests wait with frames of
 * zero length, which leave the virtual clock still.
 */
#include "backend/login/User.h"
#include "backend/transport/IRequestErrorHandler.h"
#include "backend/transport/Request.h"
#include "backend/transport/WWWRequestManager.h"
#include "core/json/JSON.h"
#include "engine/core/Console.h"
#include "tests/backend/transport/TransportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Corvane {
namespace {

using ZindleTesting::SeenRequest;
using ZindleTesting::SignedPeer;
using ZindleTesting::VirtualFrames;
using namespace std::chrono_literals;

// Records the requests the transport hands on after completion.
class RecordingHandler final : public IRequestErrorHandler {
public:
    // Keeps bare addresses and no ownership, so an entry may be followed only while the test still
    // holds that request.
    void HandleErrors(Request& request) override { handled.push_back(&request); }
    void AddErrorHandler(Error, HandleRequestError) override {}
    void AddErrorHandler(std::int64_t, HandleRequestError) override {}
    void RemoveErrorHandler(Error, const HandleRequestError&) override {}
    void RemoveErrorHandler(std::int64_t, const HandleRequestError&) override {}
    std::vector<Request*> handled;
};

// Stands in for a random source: the fixed value makes nonces predictable, and true reports
// success.
bool FillWith(std::span<std::uint8_t> bytes, std::uint8_t value)
{
    std::fill(bytes.begin(), bytes.end(), value);
    return true;
}

// Wires a transport to the peer, a recording handler and virtual frames. The transport is declared
// last, so it is destroyed before the objects it was given.
class TransportTest : public ::testing::Test {
protected:
    TransportTest()
        : transport(peer.Settings(), RequestHasher(ZindleTesting::TestSecret(), ZindleTesting::TestMask()), &handler, client)
    {
        // With this source the expected bodies below carry "app_version":"1.0", not the text
        // "unknown".
        transport.SetAppVersionSource([] { return std::string("unknown"); });
        // The runtime does not sweep this transport by itself, so without this hook no time-out or
        // re-send would happen.
        frames.after = [this] { transport.UpdateRequests(); };
    }

    std::shared_ptr<Request> Send(const std::string& url, bool requiresSession = false)
    {
        auto request = std::make_shared<Request>(url);
        request->SetRequiresSession(requiresSession);
        transport.SendRequest(request);
        return request;
    }
    // Frames are 1/60 s long with a real pause of at least 1 ms, so virtual time can run well
    // ahead of real time: 15 virtual seconds are 900 frames and may pass in about one real second.
    bool Finish(const std::shared_ptr<Request>& request) { return frames.Until([&] { return request->IsComplete(); }); }

    SignedPeer peer;
    Engine::Net::WebClient client;
    RecordingHandler handler;
    VirtualFrames frames;
    WWWRequestManager transport;
};

TEST(SigningTest, TheKnownVectorsOfTheSharedKey)
{
    // The first 16 bytes are the secret XOR the mask, in hex: 0x00 gives a5, 0x01 gives a4 and
    // 0x0f gives aa. The last four of the 20 bytes come out as zero.
    EXPECT_EQ(RequestHasher::DeriveKeyText(ZindleTesting::TestSecret(), ZindleTesting::TestMask()),
              "a5a4a7a6a1a0a3a2adacafaea9a8abaa00000000");
    const RequestHasher hasher(ZindleTesting::TestSecret(), ZindleTesting::TestMask());
    // Signs the bytes of the text as they are, so one changed space or key order gives another
    // hash.
    const auto sign = [&hasher](const std::string& text) {
        return hasher.Sign(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    // The 64 zeros are a nonce of 32 zero bytes in hex.
    EXPECT_EQ(sign(R"({"app_version":"1.0","nonce":")" + std::string(64, '0') + "\"}"),
              "233bb35dfbed93d7ac420dd3396bb6f3ffdb3fa6");
    std::string ab;
    for (int i = 0; i < 32; ++i)
        ab += "ab";
    EXPECT_EQ(sign(R"({"leaderboards":{"name":"QV_Normal","score":42},"session_id":"S1","app_version":"1.0","nonce":")" +
                   ab + "\"}"),
              "1993cc4966599cfec10a6d382e7a0ffeb8d06d79");
}

TEST_F(TransportTest, BodiesAreTheSignedEnvelopeByteForByte)
{
    // Zero bytes reproduce the nonce of the first signing vector, so its hash must appear in the
    // envelope.
    transport.SetRandomSource([](std::span<std::uint8_t> bytes) { return FillWith(bytes, 0x00); });
    const std::vector<std::uint8_t> body = *transport.BuildBody(Request("/handshake"));
    // The handshake's default flags: signed, with a session (none here: no user, logged).
    EXPECT_EQ(std::string(body.begin(), body.end()),
              R"({"msg":{"app_version":"1.0","nonce":")" + std::string(64, '0') +
                  R"("},"key":"testkey","hash":"233bb35dfbed93d7ac420dd3396bb6f3ffdb3fa6"})");

    transport.SetRandomSource([](std::span<std::uint8_t> bytes) { return FillWith(bytes, 0xAB); });
    auto user = std::make_shared<User>();
    user->SessionID = "S1";
    // The user's session goes after the request's own arguments and before the version and the
    // nonce.
    Request post("/leaderboards/post", user);
    Core::JSONObject board;
    board.Set("name", "QV_Normal");
    board.Set("score", 42);
    post.SetArgument("leaderboards", board);
    const std::vector<std::uint8_t> signedPost = *transport.BuildBody(post);
    // This is the hash of the second signing vector, so it matches only if the message has that
    // vector's text, byte for byte.
    EXPECT_NE(std::string(signedPost.begin(), signedPost.end()).find(R"("hash":"1993cc4966599cfec10a6d382e7a0ffeb8d06d79")"),
              std::string::npos);

    // A service's own "session_id" keeps its place and takes the user's; text stays raw UTF-8.
    Request inPlace("/x", user);
    // Without signing, the body is the bare message: no envelope, version or nonce is added.
    inPlace.SetVerifyMessage(false);
    inPlace.SetArgument("session_id", "stale");
    inPlace.SetArgument("alias", "Zoë\x01");
    const std::vector<std::uint8_t> plain = *transport.BuildBody(inPlace);
    // The two bytes of the accented letter pass through unchanged, while the control character
    // becomes an escape.
    EXPECT_EQ(std::string(plain.begin(), plain.end()), "{\"session_id\":\"S1\",\"alias\":\"Zo\xC3\xAB\\u0001\"}");

    Request bare("/event/v1/current");
    bare.SetVerifyMessage(false);
    bare.SetRequiresSession(false);
    const std::vector<std::uint8_t> empty = *transport.BuildBody(bare);
    // A request without arguments still sends an empty object, not an empty body.
    EXPECT_EQ(std::string(empty.begin(), empty.end()), "{}");

    // When no random bytes can be had there is no body at all, so nothing goes out without a
    // proper nonce.
    transport.SetRandomSource([](std::span<std::uint8_t>) { return false; });
    EXPECT_FALSE(transport.BuildBody(Request("/handshake")).has_value());
}

TEST_F(TransportTest, AnswersAndFailuresMapToTheirStatus)
{
    struct Case {
        const char* path;
        int status;
        const char* body;
        Error error;
        std::int64_t http;
        // Whether the request is expected to keep the parsed answer.
        bool response;
        // Null marks the malformed answers, whose description is checked by its opening words
        // alone.
        const char* description;
    };
    // The HTTP code is judged first: the 500 row carries code 1100 in its body, yet gives Unknown
    // with "HTTP 500" and no data. With a 200, an error object sets the status and the answer is
    // kept. A body that is empty, cut short, followed by more text or no object is malformed, and
    // so is an "error" that is no object.
    const Case cases[] = {
        {"/ok", 200, R"({"utc":5})", Error::None, 200, true, ""},
        {"/session", 200, R"({"error":{"code":1100,"message":"m"}})", Error::InvalidSession, 200, true, "m"},
        {"/seven", 200, R"({"error":{"code":7,"message":"x"}})", Error::Unknown, 200, true, "x"},
        {"/text-code", 200, R"({"error":{"code":"1100"}})", Error::Unknown, 200, true, ""},
        {"/server-500", 500, R"({"error":{"code":1100,"message":"m"}})", Error::Unknown, 500, false, "HTTP 500"},
        {"/missing", 404, "", Error::Unknown, 404, false, "HTTP 404"},
        {"/empty", 200, "", Error::Unknown, 200, false, nullptr},
        {"/oops", 200, "oops", Error::Unknown, 200, false, nullptr},
        {"/list", 200, "[1,2]", Error::Unknown, 200, false, nullptr},
        {"/error-text", 200, R"({"error":"text"})", Error::Unknown, 200, false, nullptr},
        {"/truncated", 200, R"({"address":"http://127.0.0.1:1","x":)", Error::Unknown, 200, false, nullptr},
        {"/trailing", 200, R"({"utc":5} {"utc":6})", Error::Unknown, 200, false, nullptr},
    };
    std::vector<std::shared_ptr<Request>> requests;
    for (const Case& c : cases) {
        // The script must be in place before the send, or the peer could give its default empty
        // object.
        peer.Reply(c.path, c.body, c.status);
        requests.push_back(Send(c.path));
    }
    // All requests are in flight together and may finish in any order; results are matched to
    // their cases by index.
    ASSERT_TRUE(frames.Until([&] {
        return std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->IsComplete(); });
    }));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Case& c = cases[i];
        const Request& request = *requests[i];
        // Must stop the test on failure, because the next checks dereference the status.
        ASSERT_TRUE(request.Status().has_value()) << c.path;
        EXPECT_EQ(request.Status()->CorvaneError, c.error) << c.path;
        EXPECT_EQ(request.Status()->HttpStatusCode, c.http) << c.path;
        EXPECT_EQ(request.ResponseData().has_value(), c.response) << c.path;
        if (c.description != nullptr)
            EXPECT_EQ(request.Status()->Description, c.description) << c.path;
        else
            EXPECT_TRUE(request.Status()->Description.starts_with("Malformed answer")) << c.path;
    }
    // Every finished request went on to the error dispatch, once.
    EXPECT_EQ(handler.handled.size(), requests.size());
    EXPECT_EQ(transport.NoOfActiveRequests(), 0u);

    // A server that refuses the connection fails at once, without a re-send.
    std::string gone;
    {
        // Runs just long enough to obtain an address; leaving the block destroys the server, so
        // nothing answers there.
        ZindleTesting::LoopbackServer stopped;
        gone = stopped.Base();
    }
    transport.SetServerURL(gone);
    const auto refused = Send("/ok");
    ASSERT_TRUE(Finish(refused));
    EXPECT_EQ(refused->Status()->CorvaneError, Error::Unknown);
    // 0 means that no HTTP answer came, as distinct from the -1 of a time-out or a cancelled
    // request.
    EXPECT_EQ(refused->Status()->HttpStatusCode, 0);
    EXPECT_EQ(refused->RetryAttemptsMade(), 0);
}

TEST_F(TransportTest, ASilentServerGetsThreeSendsWithFreshNoncesThenTheRequestTimesOut)
{
    peer.On("/silent", [this](const SeenRequest&, httplib::Response& response, int) {
        // Holds the answer back in real time, while the test passes the time-outs in virtual time.
        peer.Server().Stall(10000ms);
        response.set_content("{}", "application/json");
    });
    int calls = 0;
    auto request = std::make_shared<Request>("/silent", [&calls](Request&) { ++calls; });
    request->SetRequiresSession(false);
    const double sent = frames.Now();
    transport.SendRequest(request);

    // The virtual time of each send, measured from the first.
    std::vector<double> sendTimes = {0.0};
    // A changed start time is how the loop notices that the request was sent again.
    float lastStart = request->StartTime();
    // The bound of 60 virtual seconds ends the loop even if the request does not complete.
    while (!request->IsComplete() && frames.Now() - sent < 60.0) {
        frames.Frame(0.25);
        if (request->StartTime() != lastStart) {
            lastStart = request->StartTime();
            sendTimes.push_back(frames.Now() - sent);
            // Waits in real time for the peer to record this send with the virtual clock stopped;
            // otherwise the next time-out could pass before the body arrives.
            ASSERT_TRUE(frames.Until([&] { return peer.Hits("/silent") == static_cast<int>(sendTimes.size()); }, 0.0));
        }
    }
    ASSERT_TRUE(request->IsComplete());
    const double failedAt = frames.Now() - sent;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->Status()->CorvaneError, Error::CorvaneTimeOut);
    EXPECT_EQ(request->Status()->Description, "Timed out Corvane side");
    EXPECT_EQ(request->Status()->HttpStatusCode, -1);
    ASSERT_EQ(sendTimes.size(), 3u);
    // The time-out of 15 s and the wait of 1 s end at 16, seen a frame later at 16.25. Another 15
    // s and a wait of 2 s lead to about 33.5, and the last 15 s to about 48.75, where no re-send
    // is left.
    EXPECT_NEAR(sendTimes[1], 16.25, 0.3);
    EXPECT_NEAR(sendTimes[2], 33.5, 0.6);
    EXPECT_NEAR(failedAt, 48.75, 0.8);

    const std::vector<SeenRequest> seen = peer.Seen();
    ASSERT_EQ(seen.size(), 3u);
    std::vector<std::string> nonces;
    for (const SeenRequest& s : seen) {
        // The signature covers the nonce, so a re-send has to be signed anew to pass here.
        EXPECT_TRUE(s.signatureValid);
        nonces.push_back(*s.message.Find("nonce")->AsString());
    }
    // Sorting puts equal nonces side by side, which is all that unique can detect; getting the end
    // back means that they all differ.
    std::sort(nonces.begin(), nonces.end());
    EXPECT_EQ(std::unique(nonces.begin(), nonces.end()), nonces.end());
}

TEST_F(TransportTest, AnAnswerDuringTheWaitAfterATimeOutIsIgnoredAndOneAfterTheResendIsUsed)
{
    // Written by the test and read on a thread of the peer, hence atomic.
    std::atomic<bool> release{false};
    peer.On("/late", [&](const SeenRequest&, httplib::Response& response, int hit) {
        if (hit == 1) {
            // Holds the first answer in short stalls, so it goes out soon after the test releases
            // it.
            while (!release && peer.Server().Stall(5ms)) {
            }
            response.set_content(R"({"first":true})", "application/json");
            return;
        }
        response.set_content(R"({"second":true})", "application/json");
    });
    const auto request = Send("/late");
    // Lands between the time-out at 15 s and the re-send, which is due 1 s after it.
    frames.Run(15.25);
    // Past the time-out: the first answer arrives while the request waits for its re-send.
    release = true;
    // The condition is never met, so this just lets 100 ms of real time pass. With frames of zero
    // length the re-send cannot fall due meanwhile.
    frames.Until([&] { return false; }, 0.0, 100ms);
    EXPECT_FALSE(request->IsComplete());
    // Virtual time moves again here, so the wait ends and the second send gets its answer.
    ASSERT_TRUE(Finish(request));
    EXPECT_TRUE(request->IsSuccessful());
    EXPECT_TRUE(request->ResponseData()->Contains("second"));
    EXPECT_EQ(request->RetryAttemptsMade(), 1);
    EXPECT_EQ(peer.Hits("/late"), 2);
}

TEST_F(TransportTest, ARequestWithoutResendsFailsAtItsFirstTimeOut)
{
    peer.On("/handshake", [this](const SeenRequest&, httplib::Response& response, int) {
        peer.Server().Stall(10000ms);
        response.set_content("{}", "application/json");
    });
    const auto request = std::make_shared<Request>("/handshake");
    request->SetRequiresSession(false);
    // A negative timer means no re-send, replacing the 1 s that a new request starts with.
    request->SetRetryTimer(-1.0f);
    transport.SendRequest(request);
    // The clock stands still until the body has arrived, so the runs below measure from the moment
    // of sending.
    ASSERT_TRUE(frames.Until([&] { return peer.Hits("/handshake") == 1; }, 0.0));
    // Exactly 15 s is still within the limit; the request fails in the two further frames of 0.25
    // s.
    frames.Run(15.0);
    EXPECT_FALSE(request->IsComplete());
    frames.Run(0.5);
    ASSERT_TRUE(request->IsComplete());
    EXPECT_EQ(request->Status()->CorvaneError, Error::CorvaneTimeOut);
    EXPECT_EQ(peer.Hits("/handshake"), 1);

    // A wait of exactly 0 sends again at once rather than never.
    const auto immediate = std::make_shared<Request>("/handshake");
    immediate->SetRequiresSession(false);
    immediate->SetRetryTimer(0.0f);
    transport.SendRequest(immediate);
    // Hits add up over both requests to this path: the second is this request's first send, and
    // the third its re-send.
    ASSERT_TRUE(frames.Until([&] { return peer.Hits("/handshake") == 2; }, 0.0));
    frames.Run(15.5);
    ASSERT_TRUE(frames.Until([&] { return peer.Hits("/handshake") == 3; }, 0.0));
    EXPECT_EQ(immediate->RetryAttemptsMade(), 1);
}

TEST_F(TransportTest, RequestsSentFromACallbackJoinTheSweepAndCancellingFailsWhatIsInFlight)
{
    peer.Reply("/first", "{}");
    peer.On("/slow", [this](const SeenRequest&, httplib::Response& response, int) {
        peer.Server().Stall(10000ms);
        response.set_content("{}", "application/json");
    });
    std::shared_ptr<Request> followUp;
    // Sends a new request while the transport is still completing this one, so SendRequest must
    // cope with being called from a callback.
    auto first = std::make_shared<Request>("/first", [&](Request&) {
        followUp = std::make_shared<Request>("/slow");
        followUp->SetRequiresSession(false);
        transport.SendRequest(followUp);
    });
    first->SetRequiresSession(false);
    transport.SendRequest(first);
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(followUp);
    // The finished request has left and the new one has joined: 0 would mean that it was lost, 2
    // that the first was kept.
    EXPECT_EQ(transport.NoOfActiveRequests(), 1u);
    // Makes sure that the peer has the request, so cancelling meets one that is truly in flight.
    ASSERT_TRUE(frames.Until([&] { return peer.Hits("/slow") == 1; }));

    transport.CancelAll("The connection settings changed");
    // No frame runs between the cancelling and this check, so CancelAll must complete the request
    // itself.
    EXPECT_TRUE(followUp->IsComplete());
    EXPECT_EQ(followUp->Status()->CorvaneError, Error::Unknown);
    EXPECT_EQ(followUp->Status()->HttpStatusCode, -1);
    EXPECT_EQ(transport.NoOfActiveRequests(), 0u);
}

TEST_F(TransportTest, HeadersComeFromTheSharedTableAndFullLogsMaskSecrets)
{
    // Puts secrets at the top level and inside a nested object, so masking has to reach both.
    peer.Reply("/user/alias", R"({"alias":"A","token":"tok-123","login":{"session_id":"S-9"}})");
    transport.SetLanguageAcceptHeader("es-ES,es;q=0.9");
    transport.SetLogLevel(NetworkLogLevel::Full);
    auto user = std::make_shared<User>();
    user->SessionID = "S-secret";
    auto request = std::make_shared<Request>("/user/alias", user);
    request->SetArgument("alias", "A");
    // Must exist before the send to catch the line that logs the request.
    Engine::ConsoleCapture capture;
    transport.SendRequest(request);
    ASSERT_TRUE(Finish(request));
    // An empty value drops the header from the next request; the peer records a missing header as
    // empty text.
    transport.SetLanguageAcceptHeader("");
    const auto second = Send("/user/alias");
    ASSERT_TRUE(Finish(second));

    const std::vector<SeenRequest> seen = peer.Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].acceptLanguage, "es-ES,es;q=0.9");
    EXPECT_EQ(seen[1].acceptLanguage, "");
    // Masking is for the log alone: the peer still receives the real session.
    EXPECT_EQ(*seen[0].message.Find("session_id")->AsString(), "S-secret");
    std::string log;
    for (const std::string& line : capture.Texts())
        log += line + "\n";
    // Both lines must be present, or finding no secret in the log would prove nothing.
    EXPECT_NE(log.find("JSON Request"), std::string::npos);
    EXPECT_NE(log.find("JSON Response"), std::string::npos);
    for (const char* secret : {"S-secret", "tok-123", "S-9"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    // The credentials object is replaced as a whole, a token inside a list by itself, and the
    // plain name stays.
    Core::JSONValue nested = Core::JSON::Deserialise(R"({"aws_creds":{"Token":"t"},"list":[{"Token":"u"}],"name":"n"})");
    EXPECT_EQ(*Core::JSON::Serialise(MaskSecrets(nested)), R"({"aws_creds":"***","list":[{"Token":"***"}],"name":"n"})");
}

} // namespace
} // namespace Quendle::Corvane
