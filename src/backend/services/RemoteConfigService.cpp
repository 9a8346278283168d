/*
 * Keeps a set of named configuration resources, refreshes it from the backend and reports once
 * their payloads have settled. Start fills the set from the stored copy; RequestLatestConfig sends
 * the held versions, and ApplyAnswer turns the answer into the new set and stores it.
 * DownloadPayloads then registers a Load and starts the downloads that are needed. Every finished
 * download leads back to CheckLoads, which reports a Load as soon as no resource in m_resources is
 * pending. Asynchronous callbacks reach the service through a weak pointer to m_alive, so they do
 * nothing to it once it is destroyed.
 */
#include "backend/services/RemoteConfigService.h"

#include "backend/services/AnswerReader.h"
#include "backend/services/ServiceCall.h"
#include "backend/services/ServicesLog.h"
#include "backend/services/WWWDownloader.h"
#include "core/json/JSON.h"
#include "core/logging/Log.h"
#include "storage/KeyValueStorage.h"

#include <utility>

namespace Quendle::Corvane {

namespace {

const char* StateName(RemoteConfigResource::ResourceState state)
{
    switch (state) {
    case RemoteConfigResource::ResourceState::NotInitialised:
        return "NotInitialised";
    case RemoteConfigResource::ResourceState::LoadedOffline:
        return "LoadedOffline";
    case RemoteConfigResource::ResourceState::LoadedOnline:
        return "LoadedOnline";
    }
    return "NotInitialised";
}

Core::JSONObject KeyValuesTree(const RemoteConfigResource::Data& data)
{
    Core::JSONObject tree;
    for (const auto& [key, value] : data)
        tree.Set(key, Core::JSONValue(value));
    return tree;
}

} // namespace

// Derived on each call from the description and the download, so there is no stored state to keep
// in step. A described payload whose download has not been started counts as Pending, which makes
// a Load wait for it. The error is tested before IsDone so that a download that ended in failure
// is not taken for Downloaded.
RemoteConfigResource::PayloadState RemoteConfigResource::PayloadLoadedState() const
{
    if (!m_payloadData)
        return PayloadState::None;
    if (!m_payload)
        return PayloadState::Pending;
    if (m_payload->Error())
        return PayloadState::Error;
    return m_payload->IsDone() ? PayloadState::Downloaded : PayloadState::Pending;
}

void RemoteConfigResource::DownloadPayload(WWWDownloader* downloader, bool force, DownloadFinished onFinished)
{
    // Without force, a download whose last attempt failed is started again, while a running or
    // finished one is left alone. Force skips this test, but a description is still required
    // below.
    if (!force && (!m_payloadData || (m_payload && !m_payload->Error())))
        return;
    if (!m_payloadData)
        return;
    // The resource must be owned by a shared_ptr: otherwise weak_from_this gives an empty pointer,
    // which counts as expired, and onFinished would never run. The weak pointer also keeps the
    // callback from extending the resource's life.
    std::weak_ptr<RemoteConfigResource> self = weak_from_this();
    auto finished = [self, onFinished](void*, const std::shared_ptr<PayloadDownload>&) {
        if (!self.expired() && onFinished)
            onFinished();
    };
    std::shared_ptr<PayloadDownload> download =
        downloader != nullptr ? downloader->DownloadPayload(*m_payloadData, this, finished) : nullptr;
    if (!download) {
        // No address, or no way to fetch one: the payload counts as failed, so its load
        // still reports.
        download = std::make_shared<PayloadDownload>(m_payloadData->URL);
        download->Finish("The payload cannot be downloaded.", {});
    }
    // Assigned only after the downloader has returned. A finished callback that runs inside that
    // call still sees the earlier m_payload, which is why DownloadPayloads checks once more after
    // its loop.
    m_payload = std::move(download);
}

bool RemoteConfigResource::LoadFromDataTree(const Core::JSONObject& tree, bool online)
{
    // Both required texts are read before any member changes, so a false result leaves the
    // resource exactly as it was.
    std::optional<std::string> version = AnswerReader::Text(tree, "resource_version");
    std::optional<std::string> name = AnswerReader::Text(tree, "resource_name");
    if (!version || !name)
        return false;
    m_version = std::move(*version);
    m_name = std::move(*name);
    if (const Core::JSONObject* keyValues = AnswerReader::Object(tree, "key_values")) {
        // The table is replaced as a whole, not merged: keys absent from the new object disappear.
        // With {"a":"1","b":2} only "a" remains, since 2 is not a text.
        m_kvpData.clear();
        for (const auto& [key, value] : *keyValues) {
            if (const std::string* text = value.AsString())
                m_kvpData[key] = *text;
        }
    }
    m_resourceState = online ? ResourceState::LoadedOnline : ResourceState::LoadedOffline;
    if (const Core::JSONObject* payload = AnswerReader::Object(tree, "payload")) {
        std::optional<::Quendle::Corvane::PayloadDescription> description =
            ::Quendle::Corvane::PayloadDescription::CreateFromDataTree(*payload);
        // Equal hash and CRC mean the same content, so a finished or running download is kept and
        // not fetched again. Name, version, table and state have already been updated at this
        // point.
        if (m_payloadData && description && m_payloadData->Hash == description->Hash &&
            m_payloadData->CRC == description->CRC)
            return true;
        // Dropping the old download with its description puts the resource back to Pending until
        // DownloadPayload is called. If the new description could not be read, the state becomes
        // None instead.
        m_payloadData = std::move(description);
        m_payload.reset();
    } else {
        m_payloadData.reset();
        m_payload.reset();
    }
    return true;
}

// Writes the keys that LoadFromDataTree reads, so the two must change together. The resource state
// is not written; the reader sets it through its online argument. Only the description of a
// payload is included, not its downloaded content.
Core::JSONObject RemoteConfigResource::ToDataTree() const
{
    Core::JSONObject tree;
    tree.Set("resource_name", Core::JSONValue(m_name));
    tree.Set("resource_version", Core::JSONValue(m_version));
    tree.Set("key_values", Core::JSONValue(KeyValuesTree(m_kvpData)));
    if (m_payloadData)
        tree.Set("payload", Core::JSONValue(m_payloadData->ToDataTree()));
    return tree;
}

std::string RemoteConfigResource::ToString() const
{
    return "[RemoteConfigResource: Name=" + m_name + ", Version=" + m_version + ", State=" + StateName(m_resourceState) +
           ", ResourceData=" + Core::JSON::Serialise(Core::JSONValue(KeyValuesTree(m_kvpData))).value_or("{}") +
           ", PayloadDescription=" + (m_payloadData ? m_payloadData->ToString() : std::string()) + "]";
}

// m_alive is the sole owner of a small shared object holding this pointer. Callbacks keep only
// weak pointers to it and lock them before use, so destroying the service makes every later lock
// fail.
RemoteConfigService::RemoteConfigService() : m_alive(std::make_shared<RemoteConfigService*>(this)) {}

RemoteConfigService::~RemoteConfigService() = default;

void RemoteConfigService::Start(IRequestManager* requestManager, IOnlineServiceManager* serviceManager)
{
    OnlineService::Start(requestManager, serviceManager);
    m_configPayloadsLoaded = false;
    LoadOfflineCopy();
}

std::shared_ptr<RemoteConfigResource> RemoteConfigService::GetResource(std::string_view resourceName) const
{
    const auto found = m_resources.find(resourceName);
    return found != m_resources.end() ? found->second : nullptr;
}

// The held set is cleared first, so a missing or unreadable stored copy leaves the service with no
// resources.
void RemoteConfigService::LoadOfflineCopy()
{
    m_resources.clear();
    std::string stored;
    if (!Core::Storage::KeyValueStorage::TryGetValue(c_offlineResourcesKey, stored))
        return;
    const Core::JSONValue copy = Core::JSON::Deserialise(std::string_view(stored));
    const Core::JSONArray* list = copy.AsArray();
    if (list == nullptr) {
        Core::Logging::Log::Warning(ServicesLog(), "The stored remote configuration is not a list; none is held.");
        return;
    }
    for (const Core::JSONValue& element : *list) {
        const Core::JSONObject* tree = element.AsObject();
        if (tree == nullptr)
            continue;
        auto resource = std::make_shared<RemoteConfigResource>();
        // Trees without a name or version are skipped. When two trees carry the same name, the
        // later one replaces the earlier.
        if (resource->LoadFromDataTree(*tree, false))
            m_resources[resource->Name()] = std::move(resource);
    }
}

std::shared_ptr<AsyncCorvaneOperation<bool>> RemoteConfigService::RequestLatestConfig(bool forceGetAll,
                                                                                      ConfigsRetrieved onConfigsRetrieved)
{
    // Both flags go down before the request is sent. m_configUpdated rises again only when an
    // online Load is reported, so a failed request leaves it false.
    m_configUpdated = false;
    m_configPayloadsLoaded = false;
    Core::JSONObject arguments;
    arguments.Set("app_version_num", Core::JSONValue(m_appVersionForConfigs));
    arguments.Set("platform", Core::JSONValue(c_platform));
    // The held versions go out as name and version pairs, for example {"shop":"12"}. With
    // forceGetAll the whole "resource_versions" argument is left out.
    if (!forceGetAll) {
        Core::JSONObject versions;
        for (const auto& [name, resource] : m_resources)
            versions.Set(name, Core::JSONValue(resource->Version()));
        arguments.Set("resource_versions", Core::JSONValue(std::move(versions)));
    }
    const ServiceCall call{"/app_config/get", nullptr, false, true, std::move(arguments)};
    std::weak_ptr<RemoteConfigService*> alive = m_alive;
    return call.Start<bool>(m_requestManager, [alive, onConfigsRetrieved = std::move(onConfigsRetrieved)](
                                                  Request& done, const std::shared_ptr<AsyncCorvaneOperation<bool>>& operation) {
        const std::shared_ptr<RemoteConfigService*> self = alive.lock();
        // The order matters: the service must still exist before ApplyAnswer is called through it.
        // If any test fails, the held resources stay and the failure is reported at once, even
        // when the service is gone.
        const bool applied = self && RequestSucceeded(done) && done.ResponseData() && (*self)->ApplyAnswer(*done.ResponseData());
        if (!applied) {
            if (operation != nullptr)
                operation->Complete(false);
            if (onConfigsRetrieved)
                onConfigsRetrieved(false);
            return;
        }
        auto load = std::make_shared<Load>();
        load->operation = operation;
        load->callback = onConfigsRetrieved;
        // Marks this Load as coming from a request, which lets CheckLoad set m_configUpdated.
        // Success is not reported here but only after the payloads have settled.
        load->online = true;
        (*self)->DownloadPayloads(load);
    });
}

// Builds the new set aside and swaps it in at the end. An answer without a "resources" array
// changes nothing, while an empty array empties the set. A resource that the answer does not list
// leaves both the set and the stored copy.
bool RemoteConfigService::ApplyAnswer(const Core::JSONObject& answer)
{
    const Core::JSONArray* resources = AnswerReader::Array(answer, "resources");
    if (resources == nullptr)
        return false;
    ResourceMap updated;
    Core::JSONArray offline;
    for (const Core::JSONValue& element : *resources) {
        const Core::JSONObject* tree = element.AsObject();
        const std::optional<std::string> name = tree != nullptr ? AnswerReader::Text(*tree, "resource_name") : std::nullopt;
        if (!name)
            continue;
        // A resource already held is updated in place, so readers with a pointer to it see the new
        // values. A new object is made only for an unknown name.
        std::shared_ptr<RemoteConfigResource> resource = GetResource(*name);
        if (!resource)
            resource = std::make_shared<RemoteConfigResource>();
        if (!resource->LoadFromDataTree(*tree, true))
            continue;
        offline.emplace_back(resource->ToDataTree());
        updated[resource->Name()] = std::move(resource);
    }
    // The stored list is built from the updated resources, so the next LoadOfflineCopy can read it
    // back. A failure to serialise is only logged; the new set is still taken over in memory.
    if (const std::optional<std::string> text = Core::JSON::Serialise(Core::JSONValue(std::move(offline)))) {
        Core::Storage::KeyValueStorage::SetValue(c_offlineResourcesKey, Core::Storage::Value(*text));
        Core::Storage::KeyValueStorage::Flush();
    } else {
        Core::Logging::Log::Error(ServicesLog(), "The remote configuration could not be written for offline use.");
    }
    m_resources = std::move(updated);
    return true;
}

// Loads payloads for the resources already held, without asking for a new configuration. The Load
// refers to the handle weakly, so the caller must keep the returned pointer if it wants to see the
// result there; the callback works without it.
std::shared_ptr<AsyncCorvaneOperation<bool>> RemoteConfigService::DownloadConfigPayloads(ConfigsRetrieved onPayloadsRetrieved)
{
    auto operation = std::make_shared<AsyncCorvaneOperation<bool>>();
    auto load = std::make_shared<Load>();
    load->operation = operation;
    load->callback = std::move(onPayloadsRetrieved);
    DownloadPayloads(load);
    return operation;
}

void RemoteConfigService::DownloadPayloads(const std::shared_ptr<Load>& load)
{
    // Registered before any download starts, so that a download finishing at once already finds
    // this Load.
    m_loads.push_back(load);
    std::weak_ptr<RemoteConfigService*> alive = m_alive;
    // Copied first: a download that finishes at once must not change the map being walked.
    const ResourceMap resources = m_resources;
    for (const auto& entry : resources) {
        entry.second->DownloadPayload(m_downloader, false, [alive] {
            if (const std::shared_ptr<RemoteConfigService*> self = alive.lock())
                (*self)->CheckLoads();
        });
    }
    // Needed even when no download was started: with no resources, or none pending, no callback
    // would ever come to report this Load. It also picks up downloads that failed immediately in
    // DownloadPayload.
    CheckLoads();
}

void RemoteConfigService::CheckLoads()
{
    // Reporting may start another load; walk a copy and keep only the unreported.
    const std::vector<std::shared_ptr<Load>> loads = m_loads;
    for (const std::shared_ptr<Load>& load : loads)
        CheckLoad(*load);
    std::erase_if(m_loads, [](const std::shared_ptr<Load>& load) { return load->reported; });
}

// Reports at most once, and only when no held resource is pending. For example, states None,
// Downloaded and Error give a report of false, but a single Pending postpones the report to a
// later CheckLoads. An empty set reports true.
void RemoteConfigService::CheckLoad(Load& load)
{
    if (load.reported)
        return;
    bool failed = false;
    for (const auto& entry : m_resources) {
        const RemoteConfigResource::PayloadState state = entry.second->PayloadLoadedState();
        if (state == RemoteConfigResource::PayloadState::Pending)
            return;
        failed = failed || state == RemoteConfigResource::PayloadState::Error;
    }
    // Set before the handle and callback run, because either may lead back into CheckLoads, which
    // would otherwise report this Load a second time.
    load.reported = true;
    if (load.online)
        m_configUpdated = true;
    // Says that the payloads have settled, not that each one succeeded; the result is carried by
    // !failed.
    m_configPayloadsLoaded = true;
    if (const std::shared_ptr<AsyncCorvaneOperation<bool>> operation = load.operation.lock())
        operation->Complete(!failed);
    if (load.callback)
        load.callback(!failed);
}

// Creates or changes a resource directly, without an answer from the backend. An existing object
// is changed in place, and its table is kept when keyValues is empty as an optional; an empty
// table given as a value clears it. The payload members and the stored copy are not touched.
RemoteConfigResource& RemoteConfigService::PutResource(std::string_view name, std::string version,
                                                       RemoteConfigResource::ResourceState state,
                                                       std::optional<RemoteConfigResource::Data> keyValues)
{
    auto found = m_resources.find(name);
    if (found == m_resources.end())
        found = m_resources.emplace(std::string(name), std::make_shared<RemoteConfigResource>()).first;
    RemoteConfigResource& resource = *found->second;
    resource.m_name = std::string(name);
    resource.m_version = std::move(version);
    resource.m_resourceState = state;
    if (keyValues)
        resource.m_kvpData = std::move(*keyValues);
    return resource;
}

// Only the map's reference goes away, so a caller that still holds the shared_ptr keeps a usable
// resource. An unknown name is ignored, and the stored copy stays as it is.
void RemoteConfigService::DropResource(std::string_view name)
{
    const auto found = m_resources.find(name);
    if (found != m_resources.end())
        m_resources.erase(found);
}

} // namespace Quendle::Corvane
