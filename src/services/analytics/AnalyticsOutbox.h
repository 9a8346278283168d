#pragma once
// The analytics events waiting to be delivered: one JSON object per line in a file of the
// data folder (analytics/outbox.jsonl, mode 0600), so events survive running offline and
// restarting, and reach the server later.
//
// Append writes one line and its line feed with a single writev(2) on a descriptor kept
// open, at once (no fsync: a crash of the machine may lose the last lines, never corrupt
// earlier ones; a torn last line is skipped when read). The file is bounded: an event that would take it past its cap is dropped
// and counted, and the first drop of a run logs one warning. Peek reads the oldest whole
// lines (up to a count and a byte budget); Drop removes lines from the front once they are
// delivered, by writing the rest to a temporary file renamed into place. Failures to open
// or write are logged once and the event is dropped: analytics never stops the game.
// Main thread only; not copyable.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Analytics {

class AnalyticsOutbox {
public:
    static constexpr std::size_t c_defaultMaxBytes = 2u * 1024u * 1024u;
    static constexpr const char* c_folderName = "analytics";
    static constexpr const char* c_fileName = "outbox.jsonl";

    explicit AnalyticsOutbox(std::filesystem::path file, std::size_t maxBytes = c_defaultMaxBytes);
    ~AnalyticsOutbox();
    AnalyticsOutbox(const AnalyticsOutbox&) = delete;
    AnalyticsOutbox& operator=(const AnalyticsOutbox&) = delete;

    // The game's outbox in the data folder.
    static AnalyticsOutbox& Instance();

    // `line` is one JSON object without line breaks. False when it was dropped.
    bool Append(std::string_view line);

    struct Batch {
        std::vector<std::string> lines;
        std::size_t bytes = 0; // what Drop takes to remove them (torn lines included)
    };
    Batch Peek(std::size_t maxLines, std::size_t maxBytes) const;
    void Drop(std::size_t bytes);

    std::size_t PendingBytes() const { return m_size; }
    std::uint64_t DroppedCount() const { return m_dropped; }
    const std::filesystem::path& File() const { return m_file; }

private:
    bool Open();
    void Close();

    std::filesystem::path m_file;
    std::size_t m_maxBytes;
    std::size_t m_size = 0;
    int m_fd = -1;
    bool m_failureLogged = false;
    std::uint64_t m_dropped = 0;
};

} // namespace Quendle::Analytics
