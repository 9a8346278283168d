#pragma once
// The HTTP face of the backend service: POST of any path goes to the service, GET
// /payloads/FILE serves a configuration payload, everything else is 404 with an error
// object. Bodies above the cap are refused with 413 before they are read whole. Every
// request gets one log line. Scripted faults (FaultScript) apply before the service runs.
// Bind, then Run on one thread; Stop from any thread (also ends silent requests).

#include "server/src/BackendService.h"
#include "server/src/FaultScript.h"
#include "server/src/RequestLog.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace Zindle::Server {

class HttpServer {
public:
    HttpServer(BackendService& service, RequestLog& log, FaultScript faults, std::size_t maxBodyBytes);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Binds to host and port (0: a free port). The bound port, or none when binding failed.
    std::optional<int> Bind(const std::string& host, int port);
    // Serves until Stop; false when the server could not listen.
    bool Run();
    void Stop();

    // "http://HOST:PORT", with an IPv6 host in brackets.
    static std::string BaseUrl(const std::string& host, int port);

private:
    void Install();

    BackendService& m_service;
    RequestLog& m_log;
    FaultScript m_faults;
    std::unique_ptr<httplib::Server> m_server;
    std::atomic<bool> m_stopping{false};
};

} // namespace Zindle::Server
