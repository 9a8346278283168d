#pragma once
// Web requests over libcurl's multi interface, advanced without ever blocking the caller.
//
// A WebClient starts transfers (Post, Get, Download) and moves them on only inside Poll(),
// which the frame loop calls once per frame: Poll does whatever network work is ready and
// returns at once; it never waits for a socket, a name lookup or a server. The WebRequest
// handles it returns are polled by their owners afterwards (IsDone...).
//
// Safety that callers cannot switch off:
// - only http and https; TLS peer and host verification always on (the system CA store);
// - posts follow no redirects at all; a Get or Download follows redirects only when asked
//   (at most 5, and only to https);
// - every answer is capped (options.maxResponseBytes, 4 MiB by default): a bigger one fails
//   as a network error, and a download over the cap leaves no file;
// - header names and values holding line breaks or NULs are refused (the request fails at
//   once), so no caller can smuggle a header;
// - downloads go to CacheFolder under a name our code chose (CacheFolder::IsSafeFileName),
//   written to a ".part" file (0600) and renamed into place only when the transfer
//   succeeded; a failed or aborted download leaves nothing behind.
//
// At most 6 connections are open to one host at a time; further transfers to it wait for
// one of them (and reuse it). Requests that cannot start (a refused header, an unsafe file name, a URL that is not
// http(s)) come back already done with a network error. Destroying the client aborts every
// transfer it still runs; their handles then read as failed ("transfer aborted"). The
// process-wide Instance() lives until exit. Main thread only; not copyable.

#include "engine/net/WebRequest.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine::Net {

struct WebRequestOptions {
    static constexpr std::size_t c_defaultMaxResponseBytes = 4u * 1024u * 1024u;

    // Sent in this order.
    std::vector<std::pair<std::string, std::string>> headers;
    // Limit on the whole transfer; 0 means none (the caller times out itself).
    double timeoutSeconds = 0.0;
    // Limit on connecting (name lookup, TCP, TLS); 0 means libcurl's default (300 s).
    double connectTimeoutSeconds = 30.0;
    std::size_t maxResponseBytes = c_defaultMaxResponseBytes;
    // Get and Download only; posts never follow redirects.
    bool followRedirects = false;
};

class WebClient {
public:
    WebClient();
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The process-wide client.
    static WebClient& Instance();

    WebRequest Post(std::string url, std::vector<std::uint8_t> body, const WebRequestOptions& options = {});
    WebRequest Get(std::string url, const WebRequestOptions& options = {});
    // Fetches `url` into CacheFolder::Path() / fileName (the folder is created 0700).
    WebRequest Download(std::string url, std::string_view fileName, const WebRequestOptions& options = {});

    // Does the network work that is ready, finishes completed transfers, and returns.
    void Poll();
    // Transfers started and not yet finished or aborted.
    std::size_t ActiveTransfers() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace Engine::Net
