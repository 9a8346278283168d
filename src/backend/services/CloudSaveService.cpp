/*
 * Builds a JSON record from a user-state document plus the current user's logins, and reads such a
 * record back when a store reports a conflict. Data flows from the no-argument WriteToCloud
 * through the key-and-data overload to the virtual text overload, which a derived store overrides.
 * A reported record travels the other way into ConflictedProfile, which ResolveWithCloud consumes
 * by sending it down the same write path.
 */
#include "backend/services/CloudSaveService.h"

#include "backend/login/User.h"
#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/PrivateUserStateService.h"
#include "backend/transport/LogID.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"

#include <utility>

namespace Quendle::Corvane::Services {

namespace {

// An absent text still gets its key in the login entry, with a default JSONValue, so entries have
// the same three keys.
Core::JSONValue OptionalText(const std::optional<std::string>& text)
{
    return text ? Core::JSONValue(*text) : Core::JSONValue();
}

} // namespace

std::shared_ptr<CloudSaveService> CloudSaveService::CreateService()
{
    return std::make_shared<CloudSaveService>();
}

// A null service manager clears both pointers; writes then carry no logins, and the no-argument
// WriteToCloud does nothing.
void CloudSaveService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_privateUserState = serviceManager != nullptr ? serviceManager->GetService<PrivateUserStateService>() : nullptr;
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

void CloudSaveService::WriteToCloud()
{
    if (!m_privateUserState)
        return;
    WriteToCloud(m_privateUserState->LocalDataKey(), m_privateUserState->LocalData());
}

void CloudSaveService::WriteToCloud(std::string_view userStateKey, const Core::JSONObject& data)
{
    Core::JSONArray logins;
    if (const std::shared_ptr<User> user = m_userService ? m_userService->CurrentUser() : nullptr) {
        for (const UserAuthService& login : user->AllAuthServices) {
            Core::JSONObject entry;
            entry.Set(std::string(UserAuthType), OptionalText(login.Type));
            entry.Set(std::string(UserAuthID), OptionalText(login.ID));
            entry.Set(std::string(UserAuthToken), OptionalText(login.Token));
            logins.emplace_back(std::move(entry));
        }
    }
    Core::JSONObject record;
    record.Set(std::string(UserStateKey), Core::JSONValue(userStateKey));
    record.Set(std::string(UserVersion), Core::JSONValue(Version));
    record.Set(std::string(UserData), Core::JSONValue(data));
    record.Set(std::string(UserAuth), Core::JSONValue(std::move(logins)));
    const std::optional<std::string> text = Core::JSON::Serialise(Core::JSONValue(std::move(record)));
    if (!text) {
        Core::Logging::Log::Error(LogID::CORVANE(), "The cloud save record could not be written as JSON");
        return;
    }
    WriteToCloud(*text);
}

// Works on raw store text: a failed check returns before ConflictedProfile is touched, so an
// earlier conflict survives.
void CloudSaveService::OnCloudDataConflicted(std::string_view key, std::string_view data)
{
    if (key != ProfileKey)
        return;
    const Core::JSONValue parsed = Core::JSON::Deserialise(data);
    // The tree and profileData point into parsed, which must stay alive until the profile is
    // copied out.
    const Core::JSONObject* tree = parsed.AsObject();
    if (tree == nullptr)
        return;
    std::optional<std::string> profileKey = AnswerReader::Text(*tree, UserStateKey);
    const std::optional<std::int32_t> version = AnswerReader::Integer<std::int32_t>(*tree, UserVersion);
    const Core::JSONObject* profileData = AnswerReader::Object(*tree, UserData);
    if (!profileKey || !version || profileData == nullptr)
        return;
    ConflictedProfile = Profile{std::move(*profileKey), *version, *profileData};
    // Handlers get a local copy because one may call ResolveWithCloud, which empties
    // ConflictedProfile while the reference is still in use.
    const Profile profile = *ConflictedProfile;
    OnCloudDataConflicted(profile);
    if (OnConflict)
        OnConflict(profile);
}

void CloudSaveService::ResolveWithCloud()
{
    if (!ConflictedProfile) {
        Core::Logging::Log::Warning(LogID::CORVANE(), "No conflicted profile");
        return;
    }
    const Profile profile = std::move(*ConflictedProfile);
    // Cleared before writing, because a store's write can capture a new conflict, which a later
    // reset would erase.
    ConflictedProfile.reset();
    WriteToCloud(profile.Key, profile.Data);
}

void CloudSaveService::WriteToCloud(const std::string&) {}

void CloudSaveService::OnCloudDataConflicted(const Profile&) {}

} // namespace Quendle::Corvane::Services
