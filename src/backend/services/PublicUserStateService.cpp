/*
 * Sends the current user's public text and fetches the texts of given users, keeping what comes
 * back in m_cache. Requests run through a ServiceCall, whose completion lambda checks the answer,
 * writes accepted texts through Remember and then reports to both the returned handle and the
 * caller's callback. GetState and GetCurrentUserState only read that cache, so a text must have
 * been set or fetched before they can return it. The user service is taken once in Start, and the
 * current user is asked for again on each use.
 */
#include "backend/services/PublicUserStateService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"
#include "engine/core/Time.h"

#include <utility>

namespace Quendle::Corvane::Services {

namespace {

double Now()
{
    return Engine::Time::realtimeSinceStartup();
}

} // namespace

// The age is the difference of two readings of the same clock: an entry stamped at 12.5 and asked
// at 20.0 gives 7.5 seconds. An entry that was never stamped has LastReadTime 0, so its age equals
// the whole run time.
double PublicUserState::TimeSinceLastRead() const
{
    return Now() - LastReadTime;
}

std::string PublicUserState::ToString() const
{
    return "[PublicUserState: UserID=" + std::to_string(UserID) + ", State=" + State +
           ", TimeSinceLastRead=" + std::to_string(TimeSinceLastRead()) + "]";
}

void PublicUserStateService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
}

// Returns a copy, so a later Remember for the same user does not change what the caller holds.
std::optional<PublicUserState> PublicUserStateService::GetState(std::int64_t userID) const
{
    const auto found = m_cache.find(userID);
    return found != m_cache.end() ? std::optional<PublicUserState>(found->second) : std::nullopt;
}

// Empty in three cases: no user service, nobody logged in, or no text cached yet for this user.
std::optional<PublicUserState> PublicUserStateService::GetCurrentUserState() const
{
    const auto user = m_userService ? m_userService->CurrentUser() : nullptr;
    return user ? GetState(user->CorvaneID) : std::nullopt;
}

PublicUserState& PublicUserStateService::Remember(std::int64_t userID, std::string state)
{
    // operator[] creates the entry for a new id and reuses it for a known one, so each user has
    // one entry. The time is renewed even when the text is unchanged.
    PublicUserState& entry = m_cache[userID];
    entry.UserID = userID;
    entry.State = std::move(state);
    entry.LastReadTime = Now();
    return entry;
}

PublicUserStateService::UpdateOperation PublicUserStateService::SetCurrentUserState(std::string_view newUserState,
                                                                                   UpdateCallback onCompleteCallback)
{
    Core::JSONObject arguments;
    arguments.Set("state", Core::JSONValue(newUserState));
    const ServiceCall call{std::string(UpdateURL), m_userService ? m_userService->CurrentUser() : nullptr, true, true,
                           std::move(arguments)};
    // The lambda owns a copy of the text because the caller's string_view may no longer be valid
    // when the answer arrives.
    return call.Start<bool>(m_requestManager, [this, state = std::string(newUserState), callback = std::move(onCompleteCallback)](
                                                  Request& done, const UpdateOperation& operation) {
        const bool success = RequestSucceeded(done);
        const auto user = m_userService ? m_userService->CurrentUser() : nullptr;
        // The cache is written only after the backend accepted the text, and before either report,
        // so a callback that calls GetCurrentUserState already sees it.
        if (success && user)
            Remember(user->CorvaneID, state);
        if (operation != nullptr)
            operation->Complete(success);
        if (callback)
            callback(success);
    });
}

PublicUserStateService::FetchOperation PublicUserStateService::FetchCurrentUserState(FetchCallback onStateRetrieved)
{
    const auto user = m_userService ? m_userService->CurrentUser() : nullptr;
    // Without a user the callback is not called either; the null handle is the only sign.
    if (!user)
        return nullptr;
    return FetchStates({user->CorvaneID}, std::move(onStateRetrieved));
}

PublicUserStateService::FetchOperation PublicUserStateService::FetchStates(const std::vector<std::int64_t>& userIDs,
                                                                           FetchCallback onStatesRetrieved)
{
    Core::JSONArray ids;
    for (const std::int64_t id : userIDs)
        ids.emplace_back(id);
    Core::JSONObject arguments;
    arguments.Set("users", Core::JSONValue(std::move(ids)));
    const ServiceCall call{std::string(GetURL), m_userService ? m_userService->CurrentUser() : nullptr, false, true,
                           std::move(arguments)};
    return call.Start<StatesList>(m_requestManager, [this, callback = std::move(onStatesRetrieved)](
                                                        Request& done, const FetchOperation& operation) {
        const bool success = RequestSucceeded(done);
        StatesList list;
        if (success) {
            // A successful answer always gives a list, empty when "states" is missing, while a
            // failed request leaves the optional without one.
            list.emplace();
            const Core::JSONArray* states =
                done.ResponseData() ? AnswerReader::Array(*done.ResponseData(), "states") : nullptr;
            if (states != nullptr) {
                for (const Core::JSONValue& element : *states) {
                    const Core::JSONObject* entry = element.AsObject();
                    const auto id = entry != nullptr ? AnswerReader::Integer<std::int64_t>(*entry, "id") : std::nullopt;
                    const auto state = entry != nullptr ? AnswerReader::Text(*entry, "state") : std::nullopt;
                    // An element without a readable id or state is skipped and does not fail the
                    // fetch: three elements, one lacking "state", give a list of two. The list
                    // receives copies of the cached entries.
                    if (id && state)
                        list->push_back(Remember(*id, *state));
                }
            }
        }
        // The callback runs before the handle completes here; SetCurrentUserState completes the
        // handle first.
        if (callback)
            callback(success, list);
        if (operation != nullptr)
            operation->Complete(list);
    });
}

} // namespace Quendle::Corvane::Services
