#pragma once
// A manifest: the data asset that says which languages a string set offers and where its
// strings are kept.
//
// Authored fields: "SortingOrder" (int, 1 when absent; sets with a higher order are asked
// first) and "SupportedLanguages", a list of nested "Quendle.Localisation.SupportedLanguage"
// assets each holding one "Language" key. LoadAsync(language) is a frame-stepped routine
// that leaves the loaded string set in LoadedData (none when it could not be loaded);
// Unload releases it. Callers check the language against SupportedLanguages before they
// load: resource names are built from it. The manifest must outlive its routines (sets hold
// it through std::shared_ptr). Main thread only.

#include "engine/assets/DataAsset.h"
#include "engine/core/Task.h"
#include "text/localisation/StringTableData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Localisation {

class LocalisationManifest : public Engine::DataAsset {
public:
    static constexpr std::string_view ASSET_NAME_FORMAT = "strings_{0}";
    // Where the library's packaged resources sit below the resources root.
    static constexpr std::string_view c_resourceFolder = "Localisation/";

    // Registers the string set and every manifest type with the asset registry; idempotent.
    static void RegisterAssetTypes();

    std::int32_t SortingOrder() const noexcept { return m_sortingOrder; }
    const std::vector<std::string>& SupportedLanguages() const noexcept { return m_supportedLanguages; }
    bool Supports(std::string_view language) const;

    // The name log lines give the manifest: its resource name, or what its creator set.
    const std::string& Name() const noexcept { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    virtual Engine::Task LoadAsync(std::string language) = 0;
    virtual void Unload() = 0;

    std::shared_ptr<Definitions::StringTableData> LoadedData;

protected:
    LocalisationManifest() = default;

    void ReadFields(Engine::AssetFields& fields) override;

    std::int32_t m_sortingOrder = 1;
    std::vector<std::string> m_supportedLanguages;
    std::string m_name;
};

} // namespace Quendle::Localisation
