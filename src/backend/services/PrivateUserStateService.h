#pragma once
// The player's private key-value document on the backend ("/user/state/load", "update",
// "resolve"), with a copy in the save store ("crvn:us:ver", "crvn:us:curr",
// "crvn:us:synced") and conflict detection in both directions.
//
// Three revision counters tell what is where: in memory (bumped once by any number of
// changes between two stores), on disc (last stored) and confirmed (last accepted by the
// backend). Synchronise writes when they differ and loads otherwise (or always, with
// force, after dropping the local copy). A load of another version is taken over when the
// local document is empty or nothing changed since the last confirmed write (auto-accept);
// otherwise it opens a ConflictedLocal conflict. A refused write opens a ConflictedServer
// conflict with the backend's version and document. Resolve settles an open conflict in
// favour of the server (at once, no request) or of the client (a resolve write). A write
// answer older than the last confirmed one completes with none and reports nothing. Each
// report completes the handle first, then calls the callback. A stored copy that does not
// read loads as an empty document. Registered as "PrivateUserState" "1.0". Main thread
// only.

#include "backend/services/AsyncCorvaneOperation.h"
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

class PrivateUserStateService : public OnlineService {
public:
    static constexpr std::string_view LoadURL = "/user/state/load";
    static constexpr std::string_view UpdateURL = "/user/state/update";
    static constexpr std::string_view ResolveURL = "/user/state/resolve";
    static constexpr std::string_view StorageCurrentDataKey = "crvn:us:curr";
    static constexpr std::string_view StorageCurrentDataVersionKey = "crvn:us:ver";
    static constexpr std::string_view StorageCurrentSyncKey = "crvn:us:synced";

    enum class SyncState { LocalOnly = 0, UpToDate = 1, ConflictedLocal = 2, ConflictedServer = 3 };
    enum class ResolveChoice { Client = 0, Server = 1 };

    struct SynchroniseResult {
        bool Success = false;
        SyncState State = SyncState::LocalOnly;
        Core::JSONObject LocalData;
        std::optional<Core::JSONObject> ServerData;
    };
    using SynchroniseFinished =
        std::function<void(bool, SyncState, const Core::JSONObject&, const std::optional<Core::JSONObject>&)>;
    using SyncOperation = std::shared_ptr<AsyncCorvaneOperation<std::optional<SynchroniseResult>>>;

    void Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager) override;

    void SetUserStateData(std::string_view key, Core::JSONValue value);
    void DeleteUserStateData(std::string_view key);
    std::optional<Core::JSONValue> GetUserStateData(std::string_view key) const;

    SyncOperation Synchronise(SynchroniseFinished syncFinishedAction = {}, bool force = false);
    SyncOperation Resolve(ResolveChoice resolveAction, SynchroniseFinished syncFinishedAction = {});
    void ResetDataRevisions();
    void ForceLocalWriteWithConfirmedSync();

    SyncState CurrentSyncState() const { return m_state; }
    const Core::JSONObject& LocalData() const { return m_localData; }
    const std::string& LocalDataKey() const { return m_localVersion; }
    const std::optional<Core::JSONObject>& ServerData() const { return m_serverData; }
    const std::string& ServerDataKey() const { return m_serverVersion; }
    bool AllDataRevisionsSynced() const { return m_inMemory == m_onDisc && m_onDisc == m_confirmed; }
    bool IsLocalUserStateEmpty() const { return m_localData.Empty(); }
    std::int32_t InMemoryRevision() const { return m_inMemory; }
    std::int32_t OnDiscRevision() const { return m_onDisc; }
    std::int32_t ConfirmedRevision() const { return m_confirmed; }

private:
    void LoadStoredCopy();
    void StoreLocalDataLocally();
    void Touch();
    SyncOperation PerformUpdate(std::string_view url, const std::string& dataKey, SynchroniseFinished action);
    void OnLoaded(const Request& done, std::int32_t revision, const SyncOperation& operation,
                  const SynchroniseFinished& action);
    void OnWritten(const Request& done, std::int32_t revision, const SyncOperation& operation,
                   const SynchroniseFinished& action);
    void Report(bool success, const SyncOperation& operation, const SynchroniseFinished& action);

    std::shared_ptr<UserService> m_userService;
    Core::JSONObject m_localData;
    std::string m_localVersion;
    std::optional<Core::JSONObject> m_serverData;
    std::string m_serverVersion;
    std::int32_t m_inMemory = 0;
    std::int32_t m_onDisc = 0;
    std::int32_t m_confirmed = 0;
    bool m_autoAccept = true;
    SyncState m_state = SyncState::LocalOnly;
};

} // namespace Quendle::Corvane::Services
