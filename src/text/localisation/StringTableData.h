#pragma once
// The string set asset: one language of one set, as an ordered list of key/text entries.
//
// Authored as a data asset of type "Quendle.Localisation.Definitions.StringTableData"
// whose "Strings" field lists nested "Quendle.Localisation.StringTableEntry" assets, each
// with a "Key" and a "Value" string; empty slots are skipped. Packaged resources are named
// "strings_" plus the language key. Keys are kept exactly as authored (case-sensitive, no
// trimming); repeated keys are kept too, the string set decides what they mean.
// RegisterAssetTypes must run before the first load (the manifests call it). Shared
// through std::shared_ptr like every data asset; main thread only once loaded.

#include "engine/assets/DataAsset.h"
#include "text/localisation/StringTableEntry.h"

#include <string_view>
#include <vector>

namespace Quendle::Localisation::Definitions {

class StringTableData : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "Quendle.Localisation.Definitions.StringTableData";

    StringTableData() = default;

    std::string_view TypeName() const override { return TYPE_NAME; }

    // Registers this asset and its nested entry type with the asset registry; idempotent.
    static void RegisterAssetTypes();

    std::vector<StringTableEntry> Strings;

protected:
    void ReadFields(Engine::AssetFields& fields) override;
};

} // namespace Quendle::Localisation::Definitions
