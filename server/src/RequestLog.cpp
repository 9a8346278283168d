/*
 * Stamps each line with the UTC time and writes it to stderr, unless quiet, and to a file once
 * Open has succeeded. One mutex covers the file handle and the writing, so lines from several
 * threads do not mix.
 */
#include "server/src/RequestLog.h"

#include <chrono>
#include <ctime>

namespace Zindle::Server {

RequestLog::~RequestLog()
{
    if (m_file) {
        std::fclose(m_file);
    }
}

std::optional<std::string> RequestLog::Open(const std::string& path)
{
    // The new file is opened before the old one is closed, so a failed Open leaves the current log
    // in use.
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) {
        return "cannot open the log file " + path;
    }
    std::lock_guard lock(m_mutex);
    if (m_file) {
        std::fclose(m_file);
    }
    m_file = file;
    return std::nullopt;
}

void RequestLog::Write(std::string_view line)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[40];
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    // Continues right after the seconds, padding to three digits: 7 ms gives ".007Z".
    std::snprintf(stamp + length, sizeof stamp - length, ".%03dZ", static_cast<int>(millis));

    std::lock_guard lock(m_mutex);
    if (!m_quiet) {
        std::fprintf(stderr, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
    }
    if (m_file) {
        std::fprintf(m_file, "%s %.*s\n", stamp, static_cast<int>(line.size()), line.data());
        std::fflush(m_file);
    }
}

} // namespace Zindle::Server
