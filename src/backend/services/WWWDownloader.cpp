/*
 * Downloads payloads and finishes them without error only when both the CRC and the SHA-256 hash
 * match their description. DownloadPayload checks the address and starts the fetch, through a
 * replacement fetcher if one is set and otherwise through Get. Get only queues the transfer;
 * Update has to be called for its completion to run, which verifies the bytes and reports the
 * result.
 */
#include "backend/services/WWWDownloader.h"

#include "backend/services/ServicesLog.h"
#include "backend/transport/ServerAddress.h"
#include "core/logging/Log.h"
#include "engine/net/WebClient.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace Quendle::Corvane {

namespace {

std::string Lower(std::string_view text)
{
    std::string lowered(text);
    // The unsigned char parameter matters, as std::tolower is undefined for negative char values.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

} // namespace

bool WWWDownloader::IsAllowed(std::string_view url) const
{
    return ServerAddress::IsAllowed(url, m_allowedHosts);
}

std::uint32_t WWWDownloader::Crc32(const std::vector<std::uint8_t>& bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // zlib takes a 32-bit length, so large payloads go in pieces of at most 1 GiB with the
        // running value carried along. For example, 2.5 GiB takes three rounds.
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - offset, 1u << 30);
        crc = crc32(crc, bytes.data() + offset, static_cast<uInt>(chunk));
        offset += chunk;
    }
    return static_cast<std::uint32_t>(crc);
}

std::string WWWDownloader::Sha256Hex(const std::vector<std::uint8_t>& bytes)
{
    // Sized for the largest digest the library makes; SHA-256 fills 32 bytes, giving 64 characters
    // of text.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        return {};
    static constexpr char c_digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0xA7 becomes "a7". The digits are lowercase, which is why
        // DownloadPayload lowers the expected hash before comparing.
        text += c_digits[digest[i] >> 4];
        text += c_digits[digest[i] & 15];
    }
    return text;
}

std::shared_ptr<PayloadDownload> WWWDownloader::DownloadPayload(const PayloadDescription& description, void* context,
                                                                Finished onFinished)
{
    if (description.URL.empty()) {
        Core::Logging::Log::Warning(ServicesLog(), "[DownloadPayload]: No URL found in payloadDescription for {0}",
                                    description.Alias);
        // A missing URL gives the callback a null download, while a refused address gives a
        // finished one with an error. In both cases the callback runs before this method returns.
        if (onFinished)
            onFinished(context, nullptr);
        return nullptr;
    }
    auto download = std::make_shared<PayloadDownload>(description.URL);
    if (!IsAllowed(description.URL)) {
        Core::Logging::Log::Warning(ServicesLog(), "[DownloadPayload]: refused the address of {0}", description.Alias);
        download->Finish("The payload address is not allowed.", {});
        if (onFinished)
            onFinished(context, download);
        return download;
    }
    std::weak_ptr<bool> alive = m_alive;
    // The caller must keep the returned download. Once it is dropped, the completion returns early
    // and onFinished does not run.
    std::weak_ptr<PayloadDownload> weak = download;
    const std::uint32_t crc = description.CRC;
    const std::string hash = Lower(description.Hash);
    const Fetcher fetch = m_fetcher ? m_fetcher : [this](const std::string& url, FetchDone done) { Get(url, std::move(done)); };
    fetch(description.URL, [alive, weak, crc, hash, context, onFinished = std::move(onFinished)](
                                   std::optional<std::string> error, std::vector<std::uint8_t> bytes) {
        const std::shared_ptr<PayloadDownload> held = weak.lock();
        if (alive.expired() || !held || held->IsDone())
            return;
        // The first error wins: a failed fetch skips both checks, and the hash is computed only
        // when the CRC matches.
        if (!error && Crc32(bytes) != crc)
            error = "The payload's CRC does not match.";
        if (!error && Sha256Hex(bytes) != hash)
            error = "The payload's hash does not match.";
        if (error)
            Core::Logging::Log::Warning(ServicesLog(), "[DownloadPayload]: {0} ({1})", *error, held->URL());
        // Finishes before the callback, which therefore sees the final state. The log line above
        // must stay ahead of this, since `error` is moved away here.
        held->Finish(std::move(error), std::move(bytes));
        if (onFinished)
            onFinished(context, held);
    });
    return download;
}

void WWWDownloader::Get(const std::string& url, FetchDone done)
{
    Engine::Net::WebClient& client = m_client != nullptr ? *m_client : Engine::Net::WebClient::Instance();
    m_transfers.push_back({client.Get(url), std::move(done)});
}

void WWWDownloader::Update()
{
    // Finished transfers are moved out before any completion runs, because a completion may start
    // another download and grow m_transfers, which would invalidate the iterator. Such a new
    // transfer waits for the next Update.
    std::vector<Transfer> finished;
    for (auto it = m_transfers.begin(); it != m_transfers.end();) {
        if (it->request.IsDone()) {
            finished.push_back(std::move(*it));
            it = m_transfers.erase(it);
        } else {
            ++it;
        }
    }
    for (Transfer& transfer : finished) {
        if (transfer.request.Failed()) {
            transfer.done(transfer.request.Error(), {});
        } else {
            const auto body = transfer.request.Body();
            transfer.done(std::nullopt, std::vector<std::uint8_t>(body.begin(), body.end()));
        }
    }
}

} // namespace Quendle::Corvane
