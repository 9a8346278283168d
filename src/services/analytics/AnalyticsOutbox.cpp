/*
 * Keeps analytics events in a file, one per line, until they have been delivered. Append adds
 * lines at the end under a size limit, Peek copies a batch from the front without removing it, and
 * Drop cuts off the bytes that batch covered. A caller therefore peeks, delivers and only then
 * drops. The running size in m_size stands in for asking the file system on each append.
 */
#include "services/analytics/AnalyticsOutbox.h"

#include "core/logging/Log.h"
#include "core/logging/LogID.h"
#include "engine/platform/DataFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Quendle::Analytics {

namespace {

std::string ReadAll(const std::filesystem::path& file)
{
    // Binary mode keeps positions in the string equal to positions in the file, which the byte
    // counts of Peek and Drop depend on. A file that cannot be opened reads as empty.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may accept only part of the bytes, so the loop goes on with the rest; an
        // interrupted call is simply repeated.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The line and its line feed in one write(2) (writev), so an appended line is never torn by
// another writer; a short write goes on with what is left.
bool WriteLine(int fd, std::string_view line)
{
    static const char c_lineFeed = '\n';
    // iovec wants non-const pointers, but writev only reads from them, so the casts change
    // nothing.
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>(&c_lineFeed), 1}};
    const ssize_t written = ::writev(fd, parts, 2);
    if (written == static_cast<ssize_t>(line.size() + 1))
        return true;
    if (written < 0 && errno != EINTR)
        return false;
    // A negative result here can only be an interruption with nothing written. For a line of 10
    // bytes, 4 written leaves 6 and the line feed to write; 10 written leaves just the line feed.
    const std::size_t done = written < 0 ? 0 : static_cast<std::size_t>(written);
    if (done < line.size())
        return WriteAll(fd, line.substr(done)) && WriteAll(fd, "\n");
    return WriteAll(fd, "\n");
}

} // namespace

AnalyticsOutbox::AnalyticsOutbox(std::filesystem::path file, std::size_t maxBytes)
    : m_file(std::move(file)), m_maxBytes(maxBytes)
{
    // Lines left by an earlier run count towards the limit. A missing file sets the error and
    // starts the size at 0.
    std::error_code error;
    const auto size = std::filesystem::file_size(m_file, error);
    m_size = error ? 0 : static_cast<std::size_t>(size);
}

AnalyticsOutbox::~AnalyticsOutbox() { Close(); }

AnalyticsOutbox& AnalyticsOutbox::Instance()
{
    static AnalyticsOutbox outbox(Engine::DataFolder::Path() / c_folderName / c_fileName);
    return outbox;
}

bool AnalyticsOutbox::Open()
{
    if (m_fd >= 0)
        return true;
    // Errors from the two folder steps are not acted on, because the open below fails if the
    // folder cannot be used. Folder and file are limited to the owner.
    std::error_code error;
    std::filesystem::create_directories(m_file.parent_path(), error);
    std::filesystem::permissions(m_file.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    m_fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (m_fd < 0 && !m_failureLogged) {
        m_failureLogged = true;
        Core::Logging::Log::Warning(Core::LogID::ANALYTICS(), "Analytics events cannot be kept on disk ({0}): {1}",
                                    m_file.string(), std::string(std::strerror(errno)));
    }
    return m_fd >= 0;
}

void AnalyticsOutbox::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Resetting to -1 makes a second Close harmless and lets Open open the file again.
    m_fd = -1;
}

bool AnalyticsOutbox::Append(std::string_view line)
{
    const std::size_t needed = line.size() + 1;
    // With a limit of 100 and 90 bytes stored, a line of 9 fits (9 + 1 + 90) and one of 10 does
    // not. A line feed inside the text would split it into two records. Open is tested last, so a
    // refused line does not create the file.
    if (m_size + needed > m_maxBytes || line.find('\n') != std::string_view::npos || !Open()) {
        // Only the first drop logs, so a full outbox does not flood the log.
        if (m_dropped++ == 0) {
            Core::Logging::Log::Warning(Core::LogID::ANALYTICS(),
                                        "The analytics outbox is full or unwritable; new events are dropped");
        }
        return false;
    }
    if (!WriteLine(m_fd, line)) {
        ++m_dropped;
        Close();
        return false;
    }
    m_size += needed;
    return true;
}

AnalyticsOutbox::Batch AnalyticsOutbox::Peek(std::size_t maxLines, std::size_t maxBytes) const
{
    Batch batch;
    if (m_size == 0)
        return batch;
    const std::string text = ReadAll(m_file);
    std::size_t start = 0;
    while (start < text.size() && batch.lines.size() < maxLines) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break; // a torn last line: left for now
        const std::size_t length = end - start;
        // The first line is taken even when it exceeds the limit, or it would block the queue for
        // good. With a limit of 100, lines of 60 and 50 bytes give 61, then 112, so the batch
        // stops after the first.
        if (batch.bytes + length + 1 > maxBytes && !batch.lines.empty())
            break;
        // A line not enclosed in braces is left out but still counted in bytes, so Drop clears it
        // away. A batch may thus have no lines and yet bytes to drop.
        if (length > 0 && text[start] == '{' && text[end - 1] == '}')
            batch.lines.emplace_back(text, start, length);
        batch.bytes += length + 1;
        start = end + 1;
    }
    return batch;
}

// The count runs from the start of the file and should be the bytes of a peeked batch; lines
// appended since then lie behind it and survive.
void AnalyticsOutbox::Drop(std::size_t bytes)
{
    if (bytes == 0)
        return;
    const std::string text = ReadAll(m_file);
    const std::string rest = bytes < text.size() ? text.substr(bytes) : std::string();
    // After the rename an open descriptor would still point at the replaced file, and later
    // appends would be lost with it. The next Append opens the new one.
    Close();
    // The temporary file sits beside the original so that rename stays within one file system and
    // swaps the content in one step.
    const std::filesystem::path temporary = m_file.string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The order matters: the rename happens only once the remaining lines are written and the
    // close has succeeded. Until then the original file is untouched, so its events are still
    // there for the next Peek.
    if (fd < 0 || !WriteAll(fd, rest) || ::close(fd) != 0 || std::rename(temporary.c_str(), m_file.c_str()) != 0) {
        Core::Logging::Log::Warning(Core::LogID::ANALYTICS(), "Delivered analytics events could not be removed from {0}",
                                    m_file.string());
        return;
    }
    m_size = rest.size();
}

} // namespace Quendle::Analytics
