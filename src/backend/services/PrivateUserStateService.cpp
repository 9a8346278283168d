/*
 * Keeps a JSON document of user state in memory, mirrors it in key-value storage and reconciles it
 * with the server. Three revisions track how far the latest edit has got: an edit raises
 * m_inMemory, storing brings m_onDisc level, and an accepted upload raises m_confirmed.
 * Synchronise uploads pending edits or else loads the server's copy; when versions conflict, that
 * copy is set aside for Resolve, which adopts it or posts the local document under the server's
 * version. Start must run first, because it resets everything and reads the stored copy.
 */
#include "backend/services/PrivateUserStateService.h"

#include "backend/login/UserService.h"
#include "backend/services/AnswerReader.h"
#include "backend/services/IOnlineServiceManager.h"
#include "backend/services/ServiceCall.h"
#include "backend/transport/LogID.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"
#include "storage/KeyValueStorage.h"

#include <utility>

namespace Quendle::Corvane::Services {

namespace {

using Core::Storage::KeyValueStorage;
using Core::Storage::Value;

// Falls back to an empty object, not empty text, because LoadStoredCopy takes empty text to mean
// that nothing is stored.
std::string Compact(const Core::JSONObject& document)
{
    return Core::JSON::Serialise(Core::JSONValue(document)).value_or("{}");
}

} // namespace

void PrivateUserStateService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_state = SyncState::LocalOnly;
    m_userService = serviceManager != nullptr ? serviceManager->GetService<UserService>() : nullptr;
    m_localData = {};
    m_localVersion.clear();
    m_serverData.reset();
    m_serverVersion.clear();
    m_inMemory = m_onDisc = m_confirmed = 0;
    LoadStoredCopy();
}

void PrivateUserStateService::LoadStoredCopy()
{
    const std::string version = KeyValueStorage::GetValue(StorageCurrentDataVersionKey, Value(std::string()));
    const std::int32_t synced = KeyValueStorage::GetValue(StorageCurrentSyncKey, Value(std::int32_t{0}));
    const std::string document = KeyValueStorage::GetValue(StorageCurrentDataKey, Value(std::string()));
    // Without a document the stored version and sync flag are ignored, and the service starts with
    // no version and all revisions at 0.
    if (document.empty())
        return;
    m_localVersion = version;
    // A copy that was not synced gets memory 1, disc 1 and confirmed 0, so it still counts as
    // unconfirmed after a restart; a synced one keeps all three at 0.
    if (synced != 1)
        m_inMemory = m_onDisc = 1;
    const Core::JSONValue parsed = Core::JSON::Deserialise(document);
    if (const Core::JSONObject* object = parsed.AsObject()) {
        m_localData = *object;
    } else {
        Core::Logging::Log::Warning(LogID::CORVANE(), "The stored user state does not read; starting empty.");
        m_localData = {};
    }
}

void PrivateUserStateService::StoreLocalDataLocally()
{
    // Written even when the document is unchanged, since an accepted upload brings a new version
    // for the same data.
    KeyValueStorage::SetValue(StorageCurrentDataVersionKey, Value(m_localVersion));
    if (m_inMemory != m_onDisc) {
        KeyValueStorage::SetValue(StorageCurrentDataKey, Value(Compact(m_localData)));
        m_onDisc = m_inMemory;
    }
    // Compared after m_onDisc has caught up: with memory 3, disc 2 and confirmed 2, the document
    // is written, disc becomes 3 and the flag is 0.
    KeyValueStorage::SetValue(StorageCurrentSyncKey, Value(std::int32_t{m_onDisc == m_confirmed ? 1 : 0}));
    KeyValueStorage::Flush();
}

void PrivateUserStateService::Touch()
{
    // Edits between two stores share one revision: from memory 2 and disc 2 the first makes memory
    // 3, and later ones leave it there until the next store.
    if (m_inMemory == m_onDisc)
        ++m_inMemory;
}

void PrivateUserStateService::SetUserStateData(std::string_view key, Core::JSONValue value)
{
    m_localData.Set(std::string(key), std::move(value));
    Touch();
}

void PrivateUserStateService::DeleteUserStateData(std::string_view key)
{
    // An absent key changes nothing, so it must not mark the document as edited.
    if (!m_localData.Contains(key))
        return;
    Core::JSONObject kept;
    for (const auto& [name, value] : m_localData) {
        if (name != key)
            kept.Set(name, value);
    }
    m_localData = std::move(kept);
    Touch();
}

std::optional<Core::JSONValue> PrivateUserStateService::GetUserStateData(std::string_view key) const
{
    const Core::JSONValue* value = m_localData.Find(key);
    return value != nullptr ? std::optional<Core::JSONValue>(*value) : std::nullopt;
}

void PrivateUserStateService::ResetDataRevisions()
{
    m_inMemory = m_onDisc = m_confirmed = 0;
}

void PrivateUserStateService::ForceLocalWriteWithConfirmedSync()
{
    // One above the disc revision makes the store write the document: from disc 4, memory and
    // confirmed become 5, the store lifts disc to 5, and the flag is written as 1.
    m_inMemory = m_confirmed = m_onDisc + 1;
    StoreLocalDataLocally();
}

PrivateUserStateService::SyncOperation PrivateUserStateService::Synchronise(SynchroniseFinished syncFinishedAction,
                                                                            bool force)
{
    m_state = SyncState::LocalOnly;
    // Force drops the local document, pending edits included, and goes on to load; without it,
    // pending edits are uploaded instead.
    if (force) {
        m_localData = {};
        m_localVersion.clear();
    } else if (!AllDataRevisionsSynced()) {
        return PerformUpdate(UpdateURL, m_localVersion, std::move(syncFinishedAction));
    }
    Core::JSONObject arguments;
    arguments.Set("state", Core::JSONValue(""));
    const ServiceCall call{std::string(LoadURL), m_userService ? m_userService->CurrentUser() : nullptr, true, true,
                           std::move(arguments)};
    return call.Start<std::optional<SynchroniseResult>>(
        m_requestManager,
        [this, action = std::move(syncFinishedAction)](Request& done, const SyncOperation& operation) {
            OnLoaded(done, m_onDisc, operation, action);
        });
}

PrivateUserStateService::SyncOperation PrivateUserStateService::Resolve(ResolveChoice resolveAction,
                                                                        SynchroniseFinished syncFinishedAction)
{
    if (resolveAction != ResolveChoice::Server)
        return PerformUpdate(ResolveURL, m_serverVersion, std::move(syncFinishedAction));
    m_localData = m_serverData.value_or(Core::JSONObject());
    m_localVersion = m_serverVersion;
    // The same step as in ForceLocalWriteWithConfirmedSync: the adopted document must be written
    // and also count as confirmed.
    m_inMemory = m_confirmed = m_onDisc + 1;
    StoreLocalDataLocally();
    m_serverData.reset();
    m_serverVersion.clear();
    m_state = SyncState::UpToDate;
    // No request is needed here, so the operation is complete and the action has run before the
    // caller gets the handle.
    auto operation = std::make_shared<AsyncCorvaneOperation<std::optional<SynchroniseResult>>>();
    Report(true, operation, syncFinishedAction);
    return operation;
}

PrivateUserStateService::SyncOperation PrivateUserStateService::PerformUpdate(std::string_view url,
                                                                              const std::string& dataKey,
                                                                              SynchroniseFinished action)
{
    // Stored before sending, so the edits are handed to storage even if no answer ever comes.
    StoreLocalDataLocally();
    Core::JSONObject state;
    state.Set("version", Core::JSONValue(dataKey));
    state.Set("data", Core::JSONValue(m_localData));
    Core::JSONObject arguments;
    arguments.Set("state", Core::JSONValue(std::move(state)));
    const ServiceCall call{std::string(url), m_userService ? m_userService->CurrentUser() : nullptr, true, true,
                           std::move(arguments)};
    // The handle carries no request: the outcome is the result's Success.
    auto operation = std::make_shared<AsyncCorvaneOperation<std::optional<SynchroniseResult>>>();
    // Weak, so that the request does not keep the handle alive. If the caller has dropped it, lock
    // gives null, and Report skips it but still calls the action.
    std::weak_ptr<AsyncCorvaneOperation<std::optional<SynchroniseResult>>> weak = operation;
    const std::shared_ptr<Request> request = call.MakeRequest();
    request->SetCompleteCallback([this, weak, action = std::move(action)](Request& done) {
        OnWritten(done, m_onDisc, weak.lock(), action);
    });
    ServiceCall::Send(m_requestManager, request);
    return operation;
}

void PrivateUserStateService::OnLoaded(const Request& done, std::int32_t revision, const SyncOperation& operation,
                                       const SynchroniseFinished& action)
{
    if (!RequestSucceeded(done) || !done.ResponseData()) {
        Report(false, operation, action);
        return;
    }
    const Core::JSONObject* state = AnswerReader::Object(*done.ResponseData(), "state");
    const auto version = state != nullptr ? AnswerReader::Text(*state, "version") : std::nullopt;
    const Core::JSONObject* data = state != nullptr ? AnswerReader::Object(*state, "data") : nullptr;
    // The answer holds no usable document. If the local one is empty too, the sides agree;
    // otherwise this is a conflict, and no new server copy is set aside.
    if (!version || data == nullptr) {
        // One report only, whichever way it goes.
        const bool empty = IsLocalUserStateEmpty();
        m_state = empty ? SyncState::UpToDate : SyncState::ConflictedLocal;
        Report(empty, operation, action);
        return;
    }
    const bool autoAccept = m_autoAccept && m_serverVersion != m_localVersion && revision == m_inMemory &&
                            revision == m_onDisc && revision == m_confirmed;
    if (IsLocalUserStateEmpty() || autoAccept) {
        m_localVersion = *version;
        m_localData = *data;
        // Revisions restart with disc behind memory so that the store writes the document; it then
        // lifts disc to 1, all three agree, and the flag is 1.
        m_confirmed = 1;
        m_inMemory = 1;
        m_onDisc = 0;
        StoreLocalDataLocally();
        m_state = SyncState::UpToDate;
        Report(true, operation, action);
    } else if (*version != m_localVersion) {
        m_serverVersion = *version;
        m_serverData = *data;
        m_state = SyncState::ConflictedLocal;
        Report(false, operation, action);
    } else {
        // Equal versions are taken to mean equal content, so the data is neither compared nor
        // copied.
        m_state = SyncState::UpToDate;
        Report(true, operation, action);
    }
}

void PrivateUserStateService::OnWritten(const Request& done, std::int32_t revision, const SyncOperation& operation,
                                        const SynchroniseFinished& action)
{
    if (m_confirmed >= revision) {
        if (operation != nullptr)
            operation->Complete(std::nullopt);
        return;
    }
    if (!RequestSucceeded(done) || !done.ResponseData()) {
        m_state = SyncState::LocalOnly;
        Report(false, operation, action);
        return;
    }
    const Core::JSONObject& answer = *done.ResponseData();
    const Core::JSONObject* state = AnswerReader::Object(answer, "state");
    if (const auto version = state != nullptr ? AnswerReader::Text(*state, "version") : std::nullopt) {
        m_localVersion = *version;
        // Set before the store, which derives the sync flag from it.
        m_confirmed = revision;
        StoreLocalDataLocally();
        m_state = SyncState::UpToDate;
        Report(true, operation, action);
        return;
    }
    const Core::JSONObject* conflict = AnswerReader::Object(answer, "conflict");
    m_serverVersion = conflict != nullptr ? AnswerReader::Text(*conflict, "version").value_or("") : std::string();
    const Core::JSONObject* data = conflict != nullptr ? AnswerReader::Object(*conflict, "data") : nullptr;
    m_serverData = data != nullptr ? std::optional<Core::JSONObject>(*data) : std::nullopt;
    m_state = SyncState::ConflictedServer;
    Report(false, operation, action);
}

void PrivateUserStateService::Report(bool success, const SyncOperation& operation, const SynchroniseFinished& action)
{
    // The operation completes before the action runs, and both get the same values. Callers must
    // set m_state first, since it is passed on from here.
    if (operation != nullptr)
        operation->Complete(SynchroniseResult{success, m_state, m_localData, m_serverData});
    if (action)
        action(success, m_state, m_localData, m_serverData);
}

} // namespace Quendle::Corvane::Services
