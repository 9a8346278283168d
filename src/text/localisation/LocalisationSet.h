#pragma once
// One string set: a manifest and the key-to-entry map loaded from it for one language.
//
// The map is absent until the first successful load; every successful load empties and
// refills it (languages are never merged), a failed one leaves it as it was. A repeated key
// in a string set is logged and the first entry kept. Load is the blocking form for base
// manifests only (the manager's creation); LoadAsync works for every kind and completes
// its operation with true or false on every path. Lookups match keys exactly.
//
// Sets are owned through std::shared_ptr: a running load keeps its set alive. Main thread
// only; not copyable.

#include "core/async/AsyncOperation.h"
#include "core/pools/FormatArg.h"
#include "text/localisation/LocalisationManifest.h"
#include "text/localisation/StringTableEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quendle::Localisation {

// Format arguments of a translation; none (std::nullopt) means the caller passed no array.
using ParameterSpan = std::optional<std::span<const Core::FormatArg>>;

class LocalisationSet : public std::enable_shared_from_this<LocalisationSet> {
public:
    explicit LocalisationSet(std::shared_ptr<LocalisationManifest> localizationManifest);
    LocalisationSet(const LocalisationSet&) = delete;
    LocalisationSet& operator=(const LocalisationSet&) = delete;

    const std::shared_ptr<LocalisationManifest>& Manifest() const noexcept { return m_manifest; }
    bool StringsLoaded() const noexcept { return m_stringTable.has_value(); }
    // The manifest's sorting order (0 without a manifest).
    std::int32_t SortingOrder() const noexcept;

    bool Load(std::string_view language);
    std::shared_ptr<Core::Async::AsyncOperation<bool>> LoadAsync(std::string language);

    // The loaded text of `id`, or null when the set has no map or no such key.
    const std::string* Find(std::string_view id) const;
    bool TryTranslate(std::string_view id, std::string& result) const;
    // Formats the text with `parameters`; a text that does not format is logged and
    // answered unformatted.
    bool TryTranslateWithParameter(std::string_view id, std::string& result, ParameterSpan parameters) const;

    // Appends the manifest's languages that `languages` does not hold yet.
    void GetSupportedLanguages(std::vector<std::string>& languages) const;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
    };
    using StringTable = std::unordered_map<std::string, StringTableEntry, KeyHash, std::equal_to<>>;

    static Engine::Task LoadRoutine(std::shared_ptr<LocalisationSet> self, Core::Async::AsyncOperation<bool>& operation,
                                    std::string language);
    void Fill(const Definitions::StringTableData& data);
    static std::string FormatValue(std::string_view id, const std::string& value, ParameterSpan parameters);

    std::shared_ptr<LocalisationManifest> m_manifest;
    std::optional<StringTable> m_stringTable;
};

} // namespace Quendle::Localisation
