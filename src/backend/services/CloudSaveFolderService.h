#pragma once
// The desktop cloud store of the cloud-save service: a folder (shared by every copy of the
// game that syncs it) holding the profile record as "__PROFILE.json".
//
// The service remembers the record it last saw: the file's content when it was made, then
// every record it wrote or was shown. A write that finds another record in the folder (a
// different copy of the game wrote since) does not replace it: that record is reported as
// the conflicting profile (OnCloudDataConflicted), and a later write (ResolveWithCloud, or
// any write after the conflict was seen) replaces it. A record in the folder that does not
// read as a profile is logged and replaced. Writes are atomic (a temporary file synced and
// renamed over the record); the folder is made 0700 and the record 0600, since it holds
// login tokens; nothing of the record is logged. Main thread only.

#include "backend/services/CloudSaveService.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Corvane::Services {

class CloudSaveFolderService : public CloudSaveService {
public:
    static constexpr std::string_view c_recordName = "__PROFILE.json";

    explicit CloudSaveFolderService(std::filesystem::path folder);

    using CloudSaveService::WriteToCloud;

    std::filesystem::path RecordFile() const { return m_folder / c_recordName; }

protected:
    void WriteToCloud(const std::string& jsonData) override;

private:
    std::optional<std::string> ReadRecord() const;
    bool Store(const std::string& jsonData);

    std::filesystem::path m_folder;
    std::optional<std::string> m_lastSeen;
};

} // namespace Quendle::Corvane::Services
