#pragma once
// Shared set-up of the transport tests: a runtime on virtual time (the transport's clocks),
// made-up connection settings, and a loopback peer that checks each signed body the way the
// backend does (HMAC over the raw bytes of "msg") and answers from a per-path script.

#include "backend/transport/ConnectionConfig.h"
#include "backend/transport/RequestHasher.h"
#include "core/json/JSON.h"
#include "engine/core/Clock.h"
#include "engine/core/Runtime.h"
#include "tests/engine/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZindleTesting {

// The made-up values of the signing vectors.
inline std::vector<std::uint8_t> TestSecret()
{
    std::vector<std::uint8_t> secret;
    for (std::uint8_t i = 0; i < 20; ++i)
        secret.push_back(i);
    return secret;
}
inline Quendle::Corvane::RequestHasher::Mask TestMask()
{
    Quendle::Corvane::RequestHasher::Mask mask;
    mask.fill(0xA5);
    return mask;
}
inline constexpr const char* c_testAppKey = "testkey";

// One body as the peer saw it.
struct SeenRequest {
    std::string path;
    std::string body;
    bool signatureValid = false;
    bool envelope = false;
    Quendle::Core::JSONObject message;
    std::string acceptLanguage;
};

class SignedPeer {
public:
    using Answer = std::function<void(const SeenRequest&, httplib::Response&, int hit)>;

    SignedPeer() : m_keyText(Quendle::Corvane::RequestHasher::DeriveKeyText(TestSecret(), TestMask()))
    {
        m_server.Http().Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            SeenRequest seen = Inspect(request);
            Answer answer;
            int hit = 0;
            {
                std::lock_guard lock(m_mutex);
                m_seen.push_back(seen);
                hit = ++m_hits[seen.path];
                const auto found = m_answers.find(seen.path);
                if (found != m_answers.end())
                    answer = found->second;
            }
            if (answer)
                answer(seen, response, hit);
            else
                response.set_content("{}", "application/json");
        });
    }

    // The server's threads use the script and the record: stop them first.
    ~SignedPeer() { m_server.Stop(); }
    SignedPeer(const SignedPeer&) = delete;
    SignedPeer& operator=(const SignedPeer&) = delete;

    void On(const std::string& path, Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers[path] = std::move(answer);
    }
    // Answers `json` with HTTP 200.
    void Reply(const std::string& path, std::string json, int status = 200)
    {
        On(path, [json = std::move(json), status](const SeenRequest&, httplib::Response& response, int) {
            response.status = status;
            response.set_content(json, "application/json");
        });
    }

    std::vector<SeenRequest> Seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    int Hits(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        return m_hits[path];
    }

    std::shared_ptr<Quendle::Corvane::ConnectionConfig> Settings(const std::string& name = "Test")
    {
        return std::make_shared<Quendle::Corvane::ConnectionConfig>(name, m_server.Base(), c_testAppKey, TestSecret());
    }

    LoopbackServer& Server() { return m_server; }

private:
    SeenRequest Inspect(const httplib::Request& request)
    {
        SeenRequest seen;
        seen.path = request.path;
        seen.body = request.body;
        seen.acceptLanguage = request.has_header("Accept-Language") ? request.get_header_value("Accept-Language") : "";
        const Quendle::Core::JSONValue whole = Quendle::Core::JSON::Deserialise(request.body);
        const Quendle::Core::JSONObject* object = whole.AsObject();
        if (object == nullptr)
            return seen;
        const Quendle::Core::JSONValue* key = object->Find("key");
        const Quendle::Core::JSONValue* hash = object->Find("hash");
        const Quendle::Core::JSONValue* msg = object->Find("msg");
        if (key == nullptr || hash == nullptr || msg == nullptr || !key->AsString() || !hash->AsString() || !msg->AsObject()) {
            seen.message = *object;
            return seen;
        }
        seen.envelope = true;
        seen.message = *msg->AsObject();
        const std::string prefix = "{\"msg\":";
        const std::string suffix = ",\"key\":" + *Quendle::Core::JSON::Serialise(*key, false, true) + ",\"hash\":\"" +
                                   *hash->AsString() + "\"}";
        const std::string& body = request.body;
        if (body.size() > prefix.size() + suffix.size() && body.compare(0, prefix.size(), prefix) == 0 &&
            body.compare(body.size() - suffix.size(), suffix.size(), suffix) == 0) {
            const std::string raw = body.substr(prefix.size(), body.size() - prefix.size() - suffix.size());
            const Quendle::Corvane::RequestHasher hasher(TestSecret(), TestMask());
            seen.signatureValid = *key->AsString() == c_testAppKey &&
                                  hasher.Sign(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size())) ==
                                      *hash->AsString();
        }
        return seen;
    }

    std::string m_keyText;
    LoopbackServer m_server;
    std::mutex m_mutex;
    std::vector<SeenRequest> m_seen;
    std::map<std::string, int> m_hits;
    std::map<std::string, Answer> m_answers;
};

// Frames on virtual time; `after` runs after each Step (the transport's sweep, when the test
// drives a transport directly).
class VirtualFrames {
public:
    VirtualFrames() : clock(std::make_shared<Engine::VirtualClock>()), runtime(clock)
    {
        // Time 0 is the very first instant; start a little later, as a running game does.
        clock->Advance(1.0);
        runtime.Step();
    }

    void Frame(double seconds = 1.0 / 60.0)
    {
        clock->Advance(seconds);
        runtime.Step();
        if (after)
            after();
    }
    // Frames of `seconds` of virtual time, with a real pause, until `done` or the real limit.
    bool Until(const std::function<bool()>& done, double seconds = 1.0 / 60.0,
               std::chrono::milliseconds limit = std::chrono::milliseconds(8000))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Frame(seconds);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Advances virtual time by `seconds` in frames of `step`.
    void Run(double seconds, double step = 0.25)
    {
        for (double t = 0; t < seconds - 1e-9; t += step)
            Frame(step);
    }
    double Now() const { return clock->Now(); }

    std::shared_ptr<Engine::VirtualClock> clock;
    Engine::Runtime runtime;
    std::function<void()> after;
};

} // namespace ZindleTesting
