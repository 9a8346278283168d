/*
 * Keeps one record file in a folder as the cloud store and detects when another copy has replaced
 * it. The constructor reads the file into m_lastSeen; each write rereads the file and compares it
 * with that memory before storing, so the decision rests on content, not on timestamps. An unknown
 * record goes through the base class's conflict handling, and the write is held back if that
 * captures a profile.
 */
#include "backend/services/CloudSaveFolderService.h"

#include "backend/transport/LogID.h"
#include "core/logging/Log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

namespace Quendle::Corvane::Services {

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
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

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

CloudSaveFolderService::CloudSaveFolderService(std::filesystem::path folder) : m_folder(std::move(folder))
{
    // An absent file leaves m_lastSeen empty, so a record that appears later counts as unseen.
    m_lastSeen = ReadRecord();
}

std::optional<std::string> CloudSaveFolderService::ReadRecord() const
{
    std::ifstream in(RecordFile(), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CloudSaveFolderService::WriteToCloud(const std::string& jsonData)
{
    const std::optional<std::string> stored = ReadRecord();
    // With "A" last seen and "B" on disk, writing "C" raises a conflict, while writing "B" does
    // not, since nothing would be lost.
    if (stored && stored != m_lastSeen && *stored != jsonData) {
        // Marking the record as seen first lets the next write, including one from
        // ResolveWithCloud, replace it.
        m_lastSeen = stored;
        // A moved-from optional still holds a value, so without the reset HasConflict() would be
        // true even for an unreadable record.
        std::optional<Profile> earlier = std::move(ConflictedProfile);
        ConflictedProfile.reset();
        CloudSaveService::OnCloudDataConflicted(ProfileKey, *stored);
        if (HasConflict())
            return;
        ConflictedProfile = std::move(earlier);
        Core::Logging::Log::Warning(LogID::CORVANE(), "The cloud save record in {0} does not read; it is replaced",
                                    m_folder.string());
    }
    if (Store(jsonData))
        m_lastSeen = jsonData;
}

bool CloudSaveFolderService::Store(const std::string& jsonData)
{
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    const std::filesystem::path temporary = RecordFile().string() + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0 && WriteAll(fd, jsonData) && ::fsync(fd) == 0;
    // close runs even after a failed write, so the descriptor is released either way.
    if (fd >= 0)
        written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), RecordFile().c_str()) != 0) {
        std::filesystem::remove(temporary, error);
        Core::Logging::Log::Warning(LogID::CORVANE(), "The cloud save record could not be written to {0}",
                                    m_folder.string());
        return false;
    }
    SyncFolder(m_folder);
    return true;
}

} // namespace Quendle::Corvane::Services
