/*
 * Turns one language's string data into a hash map and answers key lookups from it. Both load
 * paths take the data from the manifest, copy it into the map through Fill and only then unload
 * the manifest, so lookups never depend on the manifest's own data. The translating methods all go
 * through Find and read the map without changing it; only Fill writes it. The asynchronous path
 * reports through an operation object, which its coroutine completes once on each way out.
 */
#include "text/localisation/LocalisationSet.h"

#include "core/async/AsyncEnumerator.h"
#include "core/logging/Log.h"
#include "core/pools/FormatError.h"
#include "core/pools/StringUtils.h"
#include "text/localisation/LocalisationBaseManifest.h"
#include "text/localisation/LogID.h"

#include <algorithm>

namespace Quendle::Localisation {

using Core::Logging::Log;

LocalisationSet::LocalisationSet(std::shared_ptr<LocalisationManifest> localizationManifest)
    : m_manifest(std::move(localizationManifest))
{
}

std::int32_t LocalisationSet::SortingOrder() const noexcept
{
    return m_manifest ? m_manifest->SortingOrder() : 0;
}

// Returns true only after the map has been refilled. The checks run before the manifest is asked
// for anything, so a refused language leaves both the map and the manifest untouched.
bool LocalisationSet::Load(std::string_view language)
{
    if (!m_manifest) {
        Log::Error(LogID::Localisation(), "Manifest is null, cannot load localisation");
        return false;
    }
    // The blocking call exists on the concrete manifest, not on the pointer type held here. The
    // cast gives null for a manifest of another kind, which is then refused before any loading
    // starts.
    auto* baseManifest = dynamic_cast<LocalisationBaseManifest*>(m_manifest.get());
    if (baseManifest == nullptr) {
        Log::Warning(LogID::Localisation(), "Cannot load streaming resource with blocking call : {0} for {1}", language,
                     m_manifest->Name());
        return false;
    }
    // The language may come from stored preferences: only a listed one becomes a resource name.
    if (!m_manifest->Supports(language))
        return false;
    std::shared_ptr<Definitions::StringTableData> data = baseManifest->Load(language);
    if (!data) {
        Log::Warning(LogID::Localisation(), "Unable to load language resource : {0} for {1}", language,
                     m_manifest->Name());
        return false;
    }
    // Fill copies every entry it keeps, so the manifest can let go of its data straight
    // afterwards. Unloading first would work only as long as the local pointer kept the data
    // alive.
    Fill(*data);
    m_manifest->Unload();
    return true;
}

// The set must already be owned by a std::shared_ptr, otherwise shared_from_this throws
// std::bad_weak_ptr. The language is taken by value and moved on, so the caller's string may go
// away while the load runs.
std::shared_ptr<Core::Async::AsyncOperation<bool>> LocalisationSet::LoadAsync(std::string language)
{
    auto operation = std::make_shared<Core::Async::AsyncEnumerator<bool>>();
    operation->SetEnumerator(LoadRoutine(shared_from_this(), *operation, std::move(language)));
    return operation;
}

// Static with an explicit `self` because a coroutine keeps copies of its by-value parameters in
// its frame, whereas a member coroutine would keep only a raw `this`. The operation comes by
// reference since it is the object that is given this routine to run.
Engine::Task LocalisationSet::LoadRoutine(std::shared_ptr<LocalisationSet> self,
                                          Core::Async::AsyncOperation<bool>& operation, std::string language)
{
    Log::Verbose(LogID::Localisation(), "Starting to load {0}", language);
    const std::shared_ptr<LocalisationManifest> manifest = self->m_manifest;
    if (!manifest) {
        Log::Warning(LogID::Localisation(), "Manifest is null");
        // An early exit completes the operation with false before returning; otherwise whoever
        // waits on it would get no result.
        operation.CompleteWithData(false);
        co_return;
    }
    if (language.empty()) {
        Log::Warning(LogID::Localisation(), "No language specified for manifest : {0}", manifest->Name());
        operation.CompleteWithData(false);
        co_return;
    }
    if (!manifest->Supports(language)) {
        Log::Warning(LogID::Localisation(), "Unable to load language resource : {0} for {1}", language, manifest->Name());
        operation.CompleteWithData(false);
        co_return;
    }
    co_await manifest->LoadAsync(language);
    // LoadAsync hands back no value, so the result is picked up from LoadedData. The local shared
    // pointer keeps it valid whatever the manifest does with its own member.
    const std::shared_ptr<Definitions::StringTableData> data = manifest->LoadedData;
    if (!data) {
        Log::Warning(LogID::Localisation(), "Unable to load language resource : {0} for {1}", language, manifest->Name());
        operation.CompleteWithData(false);
        co_return;
    }
    self->Fill(*data);
    manifest->Unload();
    // Completion comes last, so code that continues on true already finds the new texts in the
    // map.
    operation.CompleteWithData(true);
}

void LocalisationSet::Fill(const Definitions::StringTableData& data)
{
    // Creating the map even for an empty string set makes StringsLoaded true: loaded with no texts
    // differs from never loaded. Clearing it ends the life of the strings that earlier Find calls
    // pointed to.
    if (m_stringTable)
        m_stringTable->clear();
    else
        m_stringTable.emplace();
    m_stringTable->reserve(data.Strings.size());
    for (const StringTableEntry& entry : data.Strings) {
        // try_emplace leaves an existing entry alone. With "a" = "1" followed by "a" = "2", the
        // map keeps "1" and the second entry is only logged.
        if (!m_stringTable->try_emplace(entry.Key, entry).second)
            Log::Error(LogID::Localisation(), "Key {0} already in localisation dict", entry.Key);
    }
}

// The transparent hash and comparison let the map be searched with the view itself, without
// building a std::string. The pointer refers into the map and must not be kept across another
// load.
const std::string* LocalisationSet::Find(std::string_view id) const
{
    if (!m_stringTable)
        return nullptr;
    const auto found = m_stringTable->find(id);
    return found == m_stringTable->end() ? nullptr : &found->second.Value;
}

// On failure `result` keeps its former content, so callers have to look at the return value. The
// text is copied out as stored, without going through the formatter.
bool LocalisationSet::TryTranslate(std::string_view id, std::string& result) const
{
    const std::string* value = Find(id);
    if (value == nullptr)
        return false;
    result = *value;
    return true;
}

bool LocalisationSet::TryTranslateWithParameter(std::string_view id, std::string& result,
                                                ParameterSpan parameters) const
{
    const std::string* value = Find(id);
    if (value == nullptr)
        return false;
    result = FormatValue(id, *value, parameters);
    return true;
}

std::string LocalisationSet::FormatValue(std::string_view id, const std::string& value, ParameterSpan parameters)
{
    try {
        // Missing parameters are formatted as an empty list, so the text passes through the
        // formatter either way. The two log messages below keep the cases apart: "null" for no
        // array, 0 for an empty one.
        return Core::StringUtils::Format(value, parameters.value_or(std::span<const Core::FormatArg>()));
    } catch (const Core::FormatError& error) {
        if (parameters) {
            Log::Warning(LogID::Localisation(),
                         "Exception while formatting string id: {0}, format string: {1}, parameters: {2}. E: {3}", id,
                         value, parameters->size(), error.what());
        } else {
            Log::Warning(LogID::Localisation(),
                         "Exception while formatting string id: {0}, format string: {1}, parameters: null. E: {2}", id,
                         value, error.what());
        }
        return value;
    }
}

void LocalisationSet::GetSupportedLanguages(std::vector<std::string>& languages) const
{
    if (!m_manifest)
        return;
    for (const std::string& language : m_manifest->SupportedLanguages()) {
        // The search covers languages appended a moment ago too, so repeats within the manifest
        // are dropped as well. {"en", "fr"} with a manifest listing "fr" and "de" becomes {"en",
        // "fr", "de"}.
        if (std::find(languages.begin(), languages.end(), language) == languages.end())
            languages.push_back(language);
    }
}

} // namespace Quendle::Localisation
