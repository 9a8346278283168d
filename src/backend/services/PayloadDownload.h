#pragma once
// One payload download: running until Finish, then either the checked bytes or an error
// text. The bytes are in memory only and are never written to a path named by the server.
// Shared by the downloader and the resource that asked for it. Main thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Corvane {

class PayloadDownload {
public:
    explicit PayloadDownload(std::string url) : m_url(std::move(url)) {}

    const std::string& URL() const { return m_url; }
    bool IsDone() const { return m_done; }
    const std::optional<std::string>& Error() const { return m_error; }
    // Empty until the download has finished without error.
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

    void Finish(std::optional<std::string> error, std::vector<std::uint8_t> bytes)
    {
        m_done = true;
        m_error = std::move(error);
        m_bytes = m_error ? std::vector<std::uint8_t>() : std::move(bytes);
    }

private:
    std::string m_url;
    bool m_done = false;
    std::optional<std::string> m_error;
    std::vector<std::uint8_t> m_bytes;
};

} // namespace Quendle::Corvane
