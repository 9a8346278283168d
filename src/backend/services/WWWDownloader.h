#pragma once
// Downloads the payloads that configuration resources and messages describe, and checks
// them before anything can read them.
//
// A payload URL is fetched only when it is https with a host on the allowed list, or http
// to a loopback host (127.0.0.1, ::1, localhost); anything else finishes at once with an
// error, as does an empty URL. A finished transfer is accepted only when its CRC-32 equals
// the description's CRC and its SHA-256 (hexadecimal, either case) equals the
// description's Hash; otherwise the download carries an error and no bytes. onFinished
// runs once per download with the context given, on the main thread. The transfer itself
// goes through the fetcher: by default a web get of the platform's client, whose end the
// component notices in its frame step; tests may replace it. A component on the connection
// manager's object. Main thread only.

#include "backend/services/PayloadDescription.h"
#include "backend/services/PayloadDownload.h"
#include "engine/core/Component.h"
#include "engine/core/MethodRegistry.h"
#include "engine/net/WebClient.h"
#include "engine/net/WebRequest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class WWWDownloader final : public Engine::Component {
    ENGINE_COMPONENT(WWWDownloader, "Quendle.Corvane.WWWDownloader")

public:
    static void BindMembers(Engine::TypeBinder<WWWDownloader>&) {}

    using Finished = std::function<void(void* context, const std::shared_ptr<PayloadDownload>& download)>;
    // Delivers (error text or none, bytes) once, on the main thread.
    using FetchDone = std::function<void(std::optional<std::string> error, std::vector<std::uint8_t> bytes)>;
    using Fetcher = std::function<void(const std::string& url, FetchDone done)>;

    // None for an empty URL (onFinished has then already run with none).
    std::shared_ptr<PayloadDownload> DownloadPayload(const PayloadDescription& description, void* context,
                                                     Finished onFinished);

    void SetFetcher(Fetcher fetcher) { m_fetcher = std::move(fetcher); }
    // The web client the default fetcher uses (the process-wide one unless set); it must
    // outlive the downloads it runs.
    void SetWebClient(Engine::Net::WebClient& client) { m_client = &client; }
    // The hosts https payloads may come from (the backend's own allow-list); none at first.
    void SetAllowedHosts(std::vector<std::string> hosts) { m_allowedHosts = std::move(hosts); }
    bool IsAllowed(std::string_view url) const;

    static std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes);
    static std::string Sha256Hex(const std::vector<std::uint8_t>& bytes);

protected:
    void Update() override;

private:
    struct Transfer {
        Engine::Net::WebRequest request;
        FetchDone done;
    };
    void Get(const std::string& url, FetchDone done);

    Fetcher m_fetcher;
    Engine::Net::WebClient* m_client = nullptr;
    std::vector<Transfer> m_transfers;
    std::vector<std::string> m_allowedHosts;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Quendle::Corvane
