#pragma once
// An HTTP peer inside the test process, on a free 127.0.0.1 port, answering from handlers the
// test installs (httplib's). Handlers that must stall (a slow or silent server) wait on
// Stall(), which returns early when the server is being stopped, so a test never waits for a
// handler to finish on its own. Stopped and joined in the destructor.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace ZindleTesting {

class LoopbackServer {
public:
    LoopbackServer()
    {
        // httplib gives each open connection a thread while it is kept alive.
        m_server.new_task_queue = [] { return new httplib::ThreadPool(64); };
        m_server.set_keep_alive_timeout(1);
        // Small answers go out at once, not after a delayed acknowledgement.
        m_server.set_tcp_nodelay(true);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_release.notify_all();
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    // Waits up to `duration`, or less when the server stops; true when the full wait ran.
    bool Stall(std::chrono::milliseconds duration)
    {
        std::unique_lock lock(m_mutex);
        return !m_release.wait_for(lock, duration, [this] { return m_stopping; });
    }

    httplib::Server& Http() { return m_server; }
    int Port() const { return m_port; }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string Url(const std::string& path) const { return Base() + path; }

    std::atomic<int> hits{0};

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_release;
    bool m_stopping = false;
};

} // namespace ZindleTesting
