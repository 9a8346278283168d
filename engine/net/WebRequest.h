#pragma once
// One web transfer as its owner sees it: started by a WebClient, advanced only when that
// client is polled, and read once done.
//
// A WebRequest is a move-only handle. Destroying it (or calling Release) aborts a transfer
// still in flight and frees it; nothing is reported for an aborted transfer. Once IsDone:
// - IsNetworkError: the transfer itself failed (no connection, TLS refused, time-out,
//   answer over the size cap, a redirect refused...); Error() says what, ResponseCode() is
//   the HTTP status if one arrived, else 0;
// - IsHttpError: an HTTP answer arrived with a status of 400 or more; Error() is "HTTP N";
// - otherwise the answer's bytes are in Body() (or, for a download, in the cache file).
// A handle that was never started (default-made, moved from) reads as done with the network
// error "no transfer". Main thread only, like the client that made it.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Engine::Net {

namespace detail {
struct Transfer;
}

class WebRequest {
public:
    WebRequest() = default;
    explicit WebRequest(std::shared_ptr<detail::Transfer> transfer);
    ~WebRequest();
    WebRequest(WebRequest&& other) noexcept;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const;
    bool IsDone() const;
    bool IsNetworkError() const;
    bool IsHttpError() const;
    bool Failed() const { return IsNetworkError() || IsHttpError(); }
    // Empty unless failed.
    const std::string& Error() const;
    std::int64_t ResponseCode() const;
    // The answer's bytes (empty for downloads, which go to their file).
    std::span<const std::uint8_t> Body() const;
    std::string_view Text() const;

    // Aborts the transfer if it is still running and lets go of it.
    void Release();

private:
    std::shared_ptr<detail::Transfer> m_transfer;
};

} // namespace Engine::Net
