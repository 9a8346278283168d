#pragma once
// Cloud save: packages the player's private user-state document with the current user's
// logins for a platform cloud store, and captures a conflicting profile that store reports.
//
// WriteToCloud() hands the private user-state service's version and document to
// WriteToCloud(key, data), which builds the compact record {"key", "version", "data",
// "auth": [{"type", "id", "token"} per login of the current user, in their order; empty
// without one]} and passes its text to the virtual WriteToCloud(jsonData). The record holds
// login tokens: it goes to the cloud store only and is never logged. The store reports a
// conflict through OnCloudDataConflicted(key, data): only the key "__PROFILE" counts, and
// only data that is an object with a text "key", a number "version" within 32 bits and an
// object "data"; anything else is ignored. A captured profile runs the virtual
// OnCloudDataConflicted(profile), then OnConflict, and stays until ResolveWithCloud writes
// it back to the store. The base service stores nothing: a platform integration derives it
// (CloudSaveFolderService is the desktop one). Made only by CreateService(), never from the
// service list. Main thread only.

#include "backend/services/OnlineService.h"
#include "core/json/JSONValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Corvane {
class UserService;
}

namespace Quendle::Corvane::Services {

class PrivateUserStateService;

class CloudSaveService : public OnlineService {
public:
    static constexpr std::string_view ProfileKey = "__PROFILE";
    static constexpr std::string_view UserStateKey = "key";
    static constexpr std::string_view UserData = "data";
    static constexpr std::string_view UserVersion = "version";
    static constexpr std::string_view UserAuth = "auth";
    static constexpr std::string_view UserAuthType = "type";
    static constexpr std::string_view UserAuthID = "id";
    static constexpr std::string_view UserAuthToken = "token";

    enum class ResolveChoice { Client = 0, Server = 1, Cloud = 2 };

    class Profile {
    public:
        std::string Key;
        std::int32_t Version = 0;
        Core::JSONObject Data;
    };

    static std::shared_ptr<CloudSaveService> CreateService();

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    // Nothing without a private user-state service.
    void WriteToCloud();
    void WriteToCloud(std::string_view userStateKey, const Core::JSONObject& data);
    void OnCloudDataConflicted(std::string_view key, std::string_view data);
    void ResolveWithCloud();

    bool HasConflict() const { return ConflictedProfile.has_value(); }

    std::int32_t Version = 0;
    std::optional<Profile> ConflictedProfile;
    std::function<void(const Profile&)> OnConflict;

protected:
    // What a platform store does with the record's text, and how it reacts to a conflict.
    virtual void WriteToCloud(const std::string& jsonData);
    virtual void OnCloudDataConflicted(const Profile& profile);

    std::shared_ptr<PrivateUserStateService> m_privateUserState;
    std::shared_ptr<UserService> m_userService;
};

} // namespace Quendle::Corvane::Services
