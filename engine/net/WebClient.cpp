/*
 * Runs HTTP requests on one libcurl multi handle, with a Transfer record per request shared
 * between the client and the WebRequest that reports on it. Start checks the request, sets up an
 * easy handle and puts the record in the active list. Poll drives libcurl, whose body callback
 * fills memory or a part file, and hands ended transfers to Finish. Finish and Abort both go
 * through Detach, which frees the libcurl handles, while the record keeps its result for as long
 * as a WebRequest holds it.
 */
#include "engine/net/WebClient.h"

#include "engine/core/Console.h"
#include "engine/net/CacheFolder.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace Engine::Net {

namespace detail {

// Owned jointly by the active list and the caller's WebRequest. libcurl gets raw pointers to this
// record, its error buffer and its upload bytes, so it must neither move nor die while the easy
// handle is in use.
struct Transfer {
    WebClient::Impl* owner = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::vector<std::uint8_t> upload;
    std::vector<std::uint8_t> body;
    std::size_t maxBytes = 0;
    // Stays at or below maxBytes, which keeps the subtraction in OnBody from wrapping.
    std::size_t received = 0;
    // OnBody can only tell libcurl that it stopped; this flag and writeFailed keep the reason for
    // Finish.
    bool overCap = false;
    // Downloads only.
    int fd = -1;
    bool writeFailed = false;
    std::filesystem::path finalPath;
    std::filesystem::path partPath;

    bool done = false;
    bool networkError = false;
    bool httpError = false;
    std::string error;
    std::int64_t responseCode = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    void Fail(std::string text)
    {
        done = true;
        networkError = true;
        error = std::move(text);
    }
    void CloseFile()
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    void DropPart()
    {
        CloseFile();
        if (!partPath.empty()) {
            std::error_code ignored;
            std::filesystem::remove(partPath, ignored);
        }
    }
};

} // namespace detail

using detail::Transfer;

namespace {

constexpr long c_maxRedirects = 5;
constexpr long c_maxHostConnections = 6;

const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

const std::string& NoTransferText()
{
    static const std::string text = "no transfer";
    return text;
}

// Builds a record that has already ended, without touching libcurl. Its owner stays null, so
// releasing the handle aborts nothing.
std::shared_ptr<Transfer> Refused(std::string url, std::string why)
{
    auto transfer = std::make_shared<Transfer>();
    transfer->url = std::move(url);
    transfer->Fail(std::move(why));
    return transfer;
}

bool IsCleanHeaderText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool IsHeaderName(std::string_view name)
{
    if (name.empty())
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > 0x20 && u < 0x7F && c != ':';
    });
}

bool HasWebScheme(std::string_view url)
{
    const auto startsWith = [url](std::string_view prefix) {
        if (url.size() < prefix.size())
            return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char c = url[i];
            const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            if (lower != prefix[i])
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

// Called by libcurl during Poll with each piece of the body. Returning fewer bytes than were
// offered makes libcurl end the transfer with an error, which Poll then passes to Finish.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Comparing with the room left avoids an overflow in the sum. With maxBytes 100 and 90
    // received, a piece of 10 fits exactly, and one of 11 stops the transfer before any of it is
    // stored.
    if (bytes > transfer->maxBytes - transfer->received) {
        transfer->overCap = true;
        return 0;
    }
    transfer->received += bytes;
    if (transfer->fd >= 0) {
        std::size_t written = 0;
        while (written < bytes) {
            const ssize_t n = ::write(transfer->fd, data + written, bytes - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                transfer->writeFailed = true;
                return 0;
            }
            written += static_cast<std::size_t>(n);
        }
        return bytes;
    }
    transfer->body.insert(transfer->body.end(), reinterpret_cast<std::uint8_t*>(data),
                          reinterpret_cast<std::uint8_t*>(data) + bytes);
    return bytes;
}

// libcurl reads 0 as no limit on the transfer and as its default for connecting, so a tiny
// positive limit must not round down to it: 0.0004 s gives 1 ms. The negated comparison also sends
// NaN to 0.
long Milliseconds(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    if (seconds > 86400.0 * 30)
        seconds = 86400.0 * 30;
    return std::max(1L, static_cast<long>(seconds * 1000.0));
}

void EnsureGlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

struct WebClient::Impl {
    CURLM* multi = nullptr;
    std::vector<std::shared_ptr<Transfer>> active;

    std::shared_ptr<Transfer> Start(std::string url, const WebRequestOptions& options, bool post,
                                    std::vector<std::uint8_t> body, const std::filesystem::path* file);
    void Finish(Transfer& transfer, CURLcode result);
    void Abort(Transfer& transfer);
    void Detach(Transfer& transfer);
};

// Every path returns a record, so callers never get null. Checks that need no resources come
// first, the part file is opened only once the headers are built, and the transfer joins the
// active list last, after libcurl has accepted it.
std::shared_ptr<Transfer> WebClient::Impl::Start(std::string url, const WebRequestOptions& options, bool post,
                                                 std::vector<std::uint8_t> body, const std::filesystem::path* file)
{
    if (!HasWebScheme(url))
        return Refused(std::move(url), "only http and https addresses are fetched");
    for (const auto& [name, value] : options.headers) {
        if (!IsHeaderName(name) || !IsCleanHeaderText(value))
            return Refused(std::move(url), "refused a malformed header");
    }
    if (multi == nullptr)
        return Refused(std::move(url), "the web client could not start");

    auto transfer = std::make_shared<Transfer>();
    transfer->url = std::move(url);
    transfer->maxBytes = options.maxResponseBytes;
    transfer->easy = curl_easy_init();
    if (transfer->easy == nullptr) {
        transfer->Fail("could not make a transfer");
        return transfer;
    }
    CURL* easy = transfer->easy;
    // Undoes whatever has been set up so far. Usable only before the easy handle joins the multi
    // handle, since it does not remove it from there.
    const auto fail = [&](const char* why) {
        transfer->DropPart();
        curl_slist_free_all(transfer->headers);
        transfer->headers = nullptr;
        curl_easy_cleanup(easy);
        transfer->easy = nullptr;
        transfer->Fail(why);
        return transfer;
    };

    for (const auto& [name, value] : options.headers) {
        // libcurl takes a name with a bare colon as an order to drop that header; the trailing
        // semicolon is how it is told to send one with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        // On failure the old list is untouched and still has to be freed, so its pointer is
        // replaced only after the append succeeded.
        curl_slist* grown = curl_slist_append(transfer->headers, line.c_str());
        if (grown == nullptr)
            return fail("could not set the headers");
        transfer->headers = grown;
    }
    if (post) {
        // No "Expect: 100-continue" pause before larger bodies.
        curl_slist* grown = curl_slist_append(transfer->headers, "Expect:");
        if (grown == nullptr)
            return fail("could not set the headers");
        transfer->headers = grown;
    }

    if (file != nullptr) {
        transfer->finalPath = *file;
        transfer->partPath = *file;
        transfer->partPath += ".part";
        // O_TRUNC starts over on a part file left by an earlier run, and O_NOFOLLOW makes the open
        // fail if a symbolic link sits at that path.
        transfer->fd = ::open(transfer->partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (transfer->fd < 0) {
            // Nothing was opened, so fail must not delete what may be at that path.
            transfer->partPath.clear();
            return fail("could not create the download file");
        }
    }

    bool set = true;
    // One failed option stays recorded, so a transfer never starts with, say, its certificate
    // checks or size limit left unset.
    const auto opt = [&set](CURLcode code) { set = set && code == CURLE_OK; };
    opt(curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str()));
    opt(curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get()));
    opt(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer));
    opt(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
    opt(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L));
    // Aborting during a name lookup must not wait for the lookup thread.
    opt(curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L));
    opt(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
    opt(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
    opt(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
    opt(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody));
    opt(curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()));
    // Lets libcurl give up early when the server announces a larger size; OnBody enforces the cap
    // on what really arrives.
    opt(curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes)));
    opt(curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(options.timeoutSeconds)));
    opt(curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Milliseconds(options.connectTimeoutSeconds)));
    if (transfer->headers != nullptr)
        opt(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers));
    if (post) {
        transfer->upload = std::move(body);
        opt(curl_easy_setopt(easy, CURLOPT_POST, 1L));
        opt(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(transfer->upload.size())));
        // libcurl does not copy these bytes, so they stay in the record until Detach. An empty
        // body still needs a non-null pointer, because with null libcurl would ask its read
        // callback for the data.
        opt(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->upload.empty() ? "" : reinterpret_cast<const char*>(transfer->upload.data())));
        opt(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
    } else {
        opt(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
        opt(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L));
        if (options.followRedirects) {
            opt(curl_easy_setopt(easy, CURLOPT_MAXREDIRS, c_maxRedirects));
            opt(curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
        }
    }
    if (!set)
        return fail("could not configure the transfer");
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return fail("could not start the transfer");
    transfer->owner = this;
    active.push_back(transfer);
    return transfer;
}

// The caller must hold the record, because erasing it from the list can drop the last other
// reference. The easy handle leaves the multi handle before it is cleaned up, and the headers and
// upload bytes go only after that, as libcurl points to them until then.
void WebClient::Impl::Detach(Transfer& transfer)
{
    if (transfer.easy != nullptr) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        transfer.easy = nullptr;
    }
    curl_slist_free_all(transfer.headers);
    transfer.headers = nullptr;
    transfer.upload.clear();
    transfer.upload.shrink_to_fit();
    transfer.owner = nullptr;
    const auto found = std::find_if(active.begin(), active.end(),
                                    [&transfer](const std::shared_ptr<Transfer>& held) { return held.get() == &transfer; });
    if (found != active.end())
        active.erase(found);
}

// Turns libcurl's result and the HTTP status into one outcome: a 404 that arrived intact is an
// HTTP error, while a 302 that was not followed is a network error. The status must be read before
// Detach destroys the easy handle.
void WebClient::Impl::Finish(Transfer& transfer, CURLcode result)
{
    long code = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
    transfer.responseCode = code;
    transfer.done = true;
    if (result != CURLE_OK) {
        transfer.networkError = true;
        // The flags from OnBody are checked before libcurl's own text, which would only report a
        // failed write.
        if (transfer.overCap || result == CURLE_FILESIZE_EXCEEDED)
            transfer.error = "answer larger than " + std::to_string(transfer.maxBytes) + " bytes";
        else if (transfer.writeFailed)
            transfer.error = "could not write the download file";
        else if (transfer.errorBuffer[0] != '\0')
            transfer.error = transfer.errorBuffer;
        else
            transfer.error = curl_easy_strerror(result);
    } else if (code >= 400) {
        transfer.httpError = true;
        transfer.error = "HTTP " + std::to_string(code);
    } else if (code >= 300) {
        // A redirect that was not followed is no answer.
        transfer.networkError = true;
        transfer.error = "redirect not followed (HTTP " + std::to_string(code) + ")";
    }
    if (transfer.fd >= 0) {
        const bool keep = !transfer.networkError && !transfer.httpError && ::fsync(transfer.fd) == 0;
        transfer.CloseFile();
        std::error_code renameError;
        // The part file sits beside the final one, so the rename replaces an earlier download in
        // one step and the final name never shows a half-written file.
        if (keep)
            std::filesystem::rename(transfer.partPath, transfer.finalPath, renameError);
        if (!keep || renameError) {
            transfer.DropPart();
            if (keep) {
                transfer.networkError = true;
                transfer.error = "could not keep the download file";
            }
        }
    }
    Detach(transfer);
}

void WebClient::Impl::Abort(Transfer& transfer)
{
    transfer.DropPart();
    Detach(transfer);
    if (!transfer.done)
        transfer.Fail("transfer aborted");
}

WebClient::WebClient() : m_impl(std::make_unique<Impl>())
{
    EnsureGlobalInit();
    m_impl->multi = curl_multi_init();
    // As browsers do: a few connections per host; further transfers wait for one to free.
    if (m_impl->multi != nullptr)
        curl_multi_setopt(m_impl->multi, CURLMOPT_MAX_HOST_CONNECTIONS, c_maxHostConnections);
    if (m_impl->multi == nullptr)
        Console::Error("Web client: libcurl could not start; every request will fail");
}

WebClient::~WebClient()
{
    // Abort takes the record out of the list, so the loop ends; the local copy keeps it alive
    // through the call. The easy handles must be gone before the multi handle is cleaned up.
    while (!m_impl->active.empty()) {
        const std::shared_ptr<Transfer> transfer = m_impl->active.back();
        m_impl->Abort(*transfer);
    }
    if (m_impl->multi != nullptr)
        curl_multi_cleanup(m_impl->multi);
}

WebClient& WebClient::Instance()
{
    // Never destroyed: handles held by static objects may outlive main.
    static WebClient* const client = new WebClient();
    return *client;
}

WebRequest WebClient::Post(std::string url, std::vector<std::uint8_t> body, const WebRequestOptions& options)
{
    return WebRequest(m_impl->Start(std::move(url), options, true, std::move(body), nullptr));
}

WebRequest WebClient::Get(std::string url, const WebRequestOptions& options)
{
    return WebRequest(m_impl->Start(std::move(url), options, false, {}, nullptr));
}

WebRequest WebClient::Download(std::string url, std::string_view fileName, const WebRequestOptions& options)
{
    if (!CacheFolder::IsSafeFileName(fileName))
        return WebRequest(Refused(std::move(url), "refused the download file name"));
    if (const FileStatus status = CacheFolder::Ensure(); !status)
        return WebRequest(Refused(std::move(url), "no cache folder: " + status.Text()));
    const std::filesystem::path file = CacheFolder::Path() / std::string(fileName);
    return WebRequest(m_impl->Start(std::move(url), options, false, {}, &file));
}

void WebClient::Poll()
{
    if (m_impl->active.empty())
        return;
    int running = 0;
    curl_multi_perform(m_impl->multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m_impl->multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        char* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        if (owner == nullptr)
            continue;
        // Copied now because the message is no longer valid once Finish has removed the easy
        // handle.
        const CURLcode result = message->data.result;
        Transfer& transfer = *reinterpret_cast<Transfer*>(owner);
        // Finish detaches the transfer, which may free it: hold it for the call.
        const std::shared_ptr<Transfer> held = [&]() -> std::shared_ptr<Transfer> {
            for (const auto& candidate : m_impl->active) {
                if (candidate.get() == &transfer)
                    return candidate;
            }
            return nullptr;
        }();
        if (held)
            m_impl->Finish(*held, result);
    }
}

std::size_t WebClient::ActiveTransfers() const { return m_impl->active.size(); }

WebRequest::WebRequest(std::shared_ptr<detail::Transfer> transfer) : m_transfer(std::move(transfer)) {}

WebRequest::~WebRequest() { Release(); }

WebRequest::WebRequest(WebRequest&& other) noexcept : m_transfer(std::move(other.m_transfer)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept
{
    if (this != &other) {
        Release();
        m_transfer = std::move(other.m_transfer);
    }
    return *this;
}

void WebRequest::Release()
{
    if (!m_transfer)
        return;
    // The owner is null once the transfer has ended or its client was destroyed, so a handle that
    // outlives the client does not reach into it.
    if (m_transfer->owner != nullptr)
        m_transfer->owner->Abort(*m_transfer);
    m_transfer.reset();
}

const std::string& WebRequest::Url() const { return m_transfer ? m_transfer->url : EmptyText(); }
// An empty handle reads as done and failed, so a loop waiting on IsDone ends and takes the error
// path.
bool WebRequest::IsDone() const { return !m_transfer || m_transfer->done; }
bool WebRequest::IsNetworkError() const { return !m_transfer || m_transfer->networkError; }
bool WebRequest::IsHttpError() const { return m_transfer && m_transfer->httpError; }
const std::string& WebRequest::Error() const { return m_transfer ? m_transfer->error : NoTransferText(); }
std::int64_t WebRequest::ResponseCode() const { return m_transfer ? m_transfer->responseCode : 0; }

// The view points into the record: it must not outlive this handle, and Poll can move the bytes
// while the transfer still runs. For a download it is empty, as the bytes go to the file.
std::span<const std::uint8_t> WebRequest::Body() const
{
    if (!m_transfer)
        return {};
    return m_transfer->body;
}

std::string_view WebRequest::Text() const
{
    const std::span<const std::uint8_t> bytes = Body();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace Engine::Net
