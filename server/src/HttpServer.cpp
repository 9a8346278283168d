/*
 * Feeds HTTP requests to the backend service and logs how each one ended. The constructor sets the
 * limits and installs handlers that hold a pointer to this object, so it must outlive Run. A
 * request passes the pre-routing hook, a route handler, the error handler if it failed, and
 * finally the logger. These steps share two thread-local variables, which works because httplib
 * takes a request from start to end on one worker thread. Stop raises a flag that the waiting
 * loops poll.
 */
#include "server/src/HttpServer.h"

#include "server/src/AdEndpoints.h"
#include "server/src/PromoEndpoints.h"
#include "server/src/BackendErrors.h"
#include "server/src/RemoteConfig.h"
#include "server/src/SocialEndpoints.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace Zindle::Server {

namespace {

constexpr const char* c_json = "application/json";

// What the handler learnt about a request, for its log line (the logger runs on the same
// thread right after the handler).
struct RequestNote {
    std::int64_t userId = 0;
    int errorCode = 0;
    std::string message;
    std::string fault;
};
thread_local RequestNote t_note;
thread_local std::chrono::steady_clock::time_point t_started;

} // namespace

HttpServer::HttpServer(BackendService& service, RequestLog& log, FaultScript faults, std::size_t maxBodyBytes)
    : m_service(service), m_log(log), m_faults(std::move(faults)), m_server(std::make_unique<httplib::Server>())
{
    m_server->set_payload_max_length(maxBodyBytes);
    // Answers go out at once; without this a client that sends its request in two writes
    // waits for the delayed acknowledgement on every keep-alive request.
    m_server->set_tcp_nodelay(true);
    // An idle keep-alive connection holds a worker; a short wait lets a stop finish quickly.
    m_server->set_keep_alive_timeout(1);
    Install();
}

// Defined here because the header only forward-declares httplib::Server, and unique_ptr needs the
// complete type to delete it.
HttpServer::~HttpServer() = default;

std::string HttpServer::BaseUrl(const std::string& host, int port)
{
    const bool v6 = host.find(':') != std::string::npos;
    return std::string("http://") + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<int> HttpServer::Bind(const std::string& host, int port)
{
    // For port 0 httplib returns the port the system picked. For a fixed port it reports only
    // success, so the port is passed on, with -1 standing for failure.
    const int bound = port == 0 ? m_server->bind_to_any_port(host) : (m_server->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        return std::nullopt;
    }
    return bound;
}

bool HttpServer::Run()
{
    return m_server->listen_after_bind();
}

void HttpServer::Stop()
{
    // The flag goes up first so that handlers waiting in a delay or a silent fault return. httplib
    // joins its workers before Run can return, and a handler still looping would hold that up.
    m_stopping = true;
    m_server->stop();
}

void HttpServer::Install()
{
    m_server->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_started = std::chrono::steady_clock::now();
        t_note = RequestNote{};
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // httplib tries patterns in the order they were registered, so these groups must come before
    // the catch-all POST pattern, which would otherwise take their POST paths.
    AdEndpoints::Install(*m_server);
    SocialEndpoints::Install(*m_server, [this] { return m_service.BaseUrl(); });
    PromoEndpoints::Install(*m_server);
    m_server->Post(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
        if (const std::int64_t delay = m_faults.DelayFor(request.path); delay > 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
            // Sleeping in slices of 10 ms lets Stop cut a long delay short; the request then
            // carries on to the steps below.
            while (!m_stopping && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            t_note.fault = "delay " + std::to_string(delay) + "ms";
        }
        if (const FaultScript::Rule* fault = m_faults.FaultFor(request.path)) {
            switch (fault->kind) {
            case FaultScript::Kind::Silent:
                t_note.fault = "silent";
                while (!m_stopping) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
                response.status = 503;
                return;
            case FaultScript::Kind::Garbage:
                t_note.fault = "garbage";
                response.set_content("<html>not json", "text/html");
                return;
            case FaultScript::Kind::Status:
                t_note.fault = "status " + std::to_string(fault->value);
                response.status = static_cast<int>(fault->value);
                response.set_content(BackendService::ErrorBody(BackendErrors::Unknown, "Scripted HTTP failure"), c_json);
                return;
            case FaultScript::Kind::Error:
                t_note.fault = "error " + std::to_string(fault->value);
                t_note.errorCode = static_cast<int>(fault->value);
                response.set_content(
                    BackendService::ErrorBody(static_cast<int>(fault->value), "Scripted backend error"), c_json);
                return;
            case FaultScript::Kind::Delay:
                break;
            }
        }
        Answer answer = m_service.Handle(request.path, request.body);
        t_note.userId = answer.userId;
        t_note.errorCode = answer.errorCode;
        t_note.message = std::move(answer.loggedMessage);
        response.status = answer.status;
        response.set_content(std::move(answer.body), c_json);
    });

    m_server->Get(R"(/payloads/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.matches[1];
        // The name is checked before the lookup, and a refused name ends in the same 404 as an
        // unknown one.
        const ConfigPayload* payload =
            RemoteConfig::IsPlainFileName(name) ? m_service.Config().FindPayload(name) : nullptr;
        if (!payload) {
            response.status = 404;
            return;
        }
        response.set_header("X-Content-SHA256", payload->hash);
        response.set_content(payload->bytes, "application/octet-stream");
    });

    // Failures httplib answers itself (unknown path, body over the cap, bad request line)
    // still carry an error object.
    m_server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // A body set by a handler is kept, such as that of a scripted status. The 404 of the
        // payload route has none, so it gets "Unknown path" here.
        if (!response.body.empty()) {
            return;
        }
        const char* text = response.status == 413 ? "The request body is too large"
            : response.status == 404              ? "Unknown path"
                                                  : "Bad request";
        t_note.errorCode = BackendErrors::Unknown;
        response.set_content(BackendService::ErrorBody(BackendErrors::Unknown, text), c_json);
    });

    m_server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // Requests refused while being read (a body over the cap) never reach the routing.
        char timing[32] = "-";
        // A zero time point means that the pre-routing hook did not run for this request, and the
        // line then shows "-" for the time.
        if (t_started != std::chrono::steady_clock::time_point{}) {
            const double millis =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t_started).count();
            std::snprintf(timing, sizeof timing, "%.1fms", millis);
        }
        std::string line = request.method + " " + request.path + " " + std::to_string(response.status)
            + " user=" + std::to_string(t_note.userId) + " error=" + std::to_string(t_note.errorCode) + " " + timing;
        if (!t_note.fault.empty()) {
            line += " fault=" + t_note.fault;
        }
        if (!t_note.message.empty()) {
            line += " msg=" + t_note.message;
        }
        m_log.Write(line);
        // The worker thread goes on to other requests. One that skips the pre-routing hook would
        // otherwise be logged with the user, error and start time of the request before it.
        t_note = RequestNote{};
        t_started = {};
    });
}

} // namespace Zindle::Server
