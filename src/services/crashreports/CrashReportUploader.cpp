/*
 * Sends stored crash reports one by one from repeated Update calls. A call either finishes the
 * request in flight or, when none is and the wait is over, reads the front file, cleans its bytes,
 * wraps it in a signed body and posts it. The file being sent stays at the front of m_reports
 * until its answer arrives, so the list must not be reordered meanwhile.
 */
#include "services/crashreports/CrashReportUploader.h"

#include "core/json/JSON.h"
#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "engine/net/WebClient.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

namespace Quendle::CrashReports {

namespace {

// Valid UTF-8 only (the JSON writer refuses anything else): other bytes become '?'.
std::string Utf8Clean(const std::string& bytes)
{
    std::string clean;
    clean.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        // The lead byte's high bits give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
        // stray continuation byte such as 0x80 matches no pattern, gets 0 and is treated as
        // invalid.
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        bool valid = length > 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xc0) == 0x80;
        // Skipping a single byte keeps good text that follows a broken sequence: 0xC3 0x41 becomes
        // "?A".
        if (!valid) {
            clean.push_back('?');
            ++i;
            continue;
        }
        clean.append(bytes, i, length);
        i += length;
    }
    return clean;
}

} // namespace

CrashReportUploader::CrashReportUploader(std::vector<std::filesystem::path> reports, Engine::Net::WebClient& client,
                                         Analytics::AnalyticsUplink::TargetSource target, Clock clock)
    : m_reports(std::move(reports)), m_client(client), m_target(std::move(target)), m_clock(std::move(clock))
{
}

void CrashReportUploader::Update()
{
    if (m_inFlight) {
        if (!m_request.IsDone())
            return;
        m_inFlight = false;
        const bool failed = m_request.Failed();
        const Core::JSONValue answer = failed ? Core::JSONValue() : Core::JSON::Deserialise(m_request.Text());
        m_request.Release();
        // An answer that is no JSON object counts as a failure too, so the file is kept. Repeated
        // failures wait 10, 20, 40, 80, 160 and then 300 seconds.
        if (failed || answer.AsObject() == nullptr) {
            m_nextAttempt = m_clock() + m_retryDelay;
            m_retryDelay = std::min(m_retryDelay * 2.0, 300.0);
            return;
        }
        if (answer.AsObject()->Find("error") != nullptr)
            Core::Logging::Log::Warning(Core::LogID::ANALYTICS(), "The crash-report server refused a report; it is removed");
        else
            ++m_uploaded;
        // A removal error is ignored and the entry dropped anyway, so one file that cannot be
        // deleted does not hold up the rest.
        std::error_code error;
        std::filesystem::remove(m_reports.front(), error);
        m_reports.erase(m_reports.begin());
        return;
    }
    if (m_reports.empty() || m_clock() < m_nextAttempt)
        return;
    const std::optional<Analytics::AnalyticsUplink::Target> target = m_target ? m_target() : std::nullopt;
    if (!target) {
        m_nextAttempt = m_clock() + 300.0;
        return;
    }
    const std::filesystem::path& file = m_reports.front();
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cut may split a character; Utf8Clean then turns the leftover bytes into '?', one for
    // one, so the text does not grow past the limit again.
    if (text.size() > c_maxReportBytes)
        text.resize(c_maxReportBytes);
    struct stat status{};
    const long long created = ::stat(file.c_str(), &status) == 0 ? static_cast<long long>(status.st_mtime) : 0;
    // The body is joined from text, so the report must already be a quoted, escaped JSON string
    // here.
    const std::string report =
        Core::JSON::Serialise(Core::JSONValue(Utf8Clean(text)), false, true).value_or(std::string("\"\""));
    const std::optional<std::string> body = Analytics::AnalyticsUplink::SignedBody(
        *target, "\"report\":" + report + ",\"created\":" + std::to_string(created));
    if (!body) {
        m_nextAttempt = m_clock() + m_retryDelay;
        return;
    }
    Engine::Net::WebRequestOptions options;
    options.headers.emplace_back("Content-Type", "application/json");
    options.timeoutSeconds = 30.0;
    m_request = m_client.Post(target->baseUrl + "/crash/report", std::vector<std::uint8_t>(body->begin(), body->end()),
                              options);
    m_inFlight = true;
}

} // namespace Quendle::CrashReports
