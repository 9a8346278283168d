/*
 * Registers the asset types that manifests are built from and turns the authored fields of a
 * manifest into its sorting order and a plain list of language keys. Registration has to come
 * before a manifest is loaded, because the nested language entries are assets with a registered
 * type of their own.
 */
#include "text/localisation/LocalisationManifest.h"

#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssetRegistry.h"
#include "text/localisation/LocalisationAssetManifest.h"
#include "text/localisation/LocalisationBaseManifest.h"
#include "text/localisation/LocalisationCoreManifest.h"
#include "text/localisation/LocalisationDynamicManifest.h"

#include <algorithm>

namespace Quendle::Localisation {
namespace {

// The authored form of one supported language; it only lives while the manifest loads.
class SupportedLanguageAsset : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "Quendle.Localisation.SupportedLanguage";

    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string Language;

protected:
    void ReadFields(Engine::AssetFields& fields) override { fields.ReadString("Language", Language); }
};

} // namespace

void LocalisationManifest::RegisterAssetTypes()
{
    // Every load asks for this; the registry only needs to hear it once.
    static const bool s_registered = [] {
        Definitions::StringTableData::RegisterAssetTypes();
        Engine::DataAssetRegistry::Register<SupportedLanguageAsset>();
        Engine::DataAssetRegistry::Register<LocalisationBaseManifest>();
        Engine::DataAssetRegistry::Register<LocalisationCoreManifest>();
        Engine::DataAssetRegistry::Register<LocalisationDynamicManifest>();
        Engine::DataAssetRegistry::Register<LocalisationAssetManifest>();
        return true;
    }();
    // Only the work done by the initialiser matters; the cast marks the variable as used.
    static_cast<void>(s_registered);
}

bool LocalisationManifest::Supports(std::string_view language) const
{
    // The comparison is exact and case-sensitive, so "English" does not match "english".
    return std::find(m_supportedLanguages.begin(), m_supportedLanguages.end(), language) != m_supportedLanguages.end();
}

void LocalisationManifest::ReadFields(Engine::AssetFields& fields)
{
    fields.ReadInt("SortingOrder", m_sortingOrder);
    std::vector<std::shared_ptr<Engine::DataAsset>> authored;
    fields.ReadAssetList("SupportedLanguages", authored);
    // Emptied first so that reading the fields again replaces the languages and does not append to
    // them.
    m_supportedLanguages.clear();
    for (const std::shared_ptr<Engine::DataAsset>& element : authored) {
        // The cast gives null both for an empty slot and for an asset of another type, so the
        // element itself is tested next to tell them apart.
        auto* language = dynamic_cast<SupportedLanguageAsset*>(element.get());
        if (language == nullptr) {
            if (element) {
                fields.Reject("SupportedLanguages", "holds an element that is not a supported language");
                return;
            }
            // An empty slot is skipped, and the rest of the list is still read.
            continue;
        }
        // An empty key would turn the resource name format "strings_{0}" into a bare "strings_".
        if (language->Language.empty()) {
            fields.Reject("SupportedLanguages", "holds an empty language key");
            return;
        }
        // The text can be moved out because the authored assets are not used after this loop.
        m_supportedLanguages.push_back(std::move(language->Language));
    }
}

} // namespace Quendle::Localisation
