#pragma once
// Uploads the crash reports earlier runs left (CrashReporter::PendingReports) to the
// crash-report server, one at a time, from the frame loop without waiting: each goes as a
// signed envelope {"report": TEXT, "created": SECONDS} to BASE/crash/report. A report the
// server answered (stored, or refused as malformed) is removed locally; a network failure
// keeps it and tries again after a delay (10 s, doubling up to 5 min); it is also kept for
// the next start. A report above the server's limit is cut to it. Main thread only.

#include "engine/net/WebRequest.h"
#include "services/analytics/AnalyticsUplink.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace Quendle::CrashReports {

class CrashReportUploader {
public:
    static constexpr std::size_t c_maxReportBytes = 256u * 1024u;

    using Clock = std::function<double()>;
    CrashReportUploader(std::vector<std::filesystem::path> reports, Engine::Net::WebClient& client,
                        Analytics::AnalyticsUplink::TargetSource target, Clock clock);

    void Update();
    bool IsDone() const { return m_reports.empty() && !m_inFlight; }
    std::size_t UploadedCount() const { return m_uploaded; }

private:
    std::vector<std::filesystem::path> m_reports;
    Engine::Net::WebClient& m_client;
    Analytics::AnalyticsUplink::TargetSource m_target;
    Clock m_clock;
    Engine::Net::WebRequest m_request;
    bool m_inFlight = false;
    double m_nextAttempt = 0.0;
    double m_retryDelay = 10.0;
    std::size_t m_uploaded = 0;
};

} // namespace Quendle::CrashReports
