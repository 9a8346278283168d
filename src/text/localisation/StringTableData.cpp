/*
 * Reads a string set asset by loading its nested entry assets and moving their key and text into
 * plain entries. The nested asset type is private to this code, so both types are registered
 * together here.
 */
#include "text/localisation/StringTableData.h"

#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssetRegistry.h"

#include <memory>
#include <string>

namespace Quendle::Localisation::Definitions {
namespace {

// The authored form of one entry inside a string set; it only lives while the set loads.
class StringTableEntryAsset : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "Quendle.Localisation.StringTableEntry";

    std::string_view TypeName() const override { return TYPE_NAME; }

    std::string Key;
    std::string Value;

protected:
    void ReadFields(Engine::AssetFields& fields) override
    {
        fields.ReadString("Key", Key);
        fields.ReadString("Value", Value);
    }
};

} // namespace

// The nested type needs registering too, since the entries inside "Strings" are assets of their
// own.
void StringTableData::RegisterAssetTypes()
{
    Engine::DataAssetRegistry::Register<StringTableData>();
    Engine::DataAssetRegistry::Register<StringTableEntryAsset>();
}

void StringTableData::ReadFields(Engine::AssetFields& fields)
{
    std::vector<std::shared_ptr<Engine::DataAsset>> authored;
    fields.ReadAssetList("Strings", authored);
    Strings.clear();
    Strings.reserve(authored.size());
    for (const std::shared_ptr<Engine::DataAsset>& element : authored) {
        // The cast gives null both for an empty slot and for an asset of another type. The check
        // below tells them apart: an empty slot is skipped, while a wrong type rejects the field
        // and ends the reading.
        auto* entry = dynamic_cast<StringTableEntryAsset*>(element.get());
        if (entry == nullptr) {
            if (element) {
                fields.Reject("Strings", "holds an element that is not a string entry");
                return;
            }
            continue;
        }
        // The strings can be moved out because the authored entries are not read again. Authored
        // order is kept, which decides the winner among repeated keys.
        Strings.emplace_back(std::move(entry->Key), std::move(entry->Value));
    }
}

} // namespace Quendle::Localisation::Definitions
