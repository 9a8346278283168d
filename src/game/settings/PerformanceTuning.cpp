/*
 * Loads a table of frame rates per device class and applies the entry for the current class. Awake
 * registers the asset types, loads the table asset and copies its mappings into the component;
 * Start then searches that copy. While the asset loads, each list element is read as an asset of
 * its own and reduced to a plain mapping.
 */
#include "game/settings/PerformanceTuning.h"

#include "engine/assets/AssetFields.h"
#include "engine/assets/DataAssetRegistry.h"
#include "engine/assets/DataAssets.h"
#include "engine/assets/Resources.h"
#include "game/settings/TargetFrameRate.h"

#include <algorithm>
#include <memory>

namespace {

// Wraps one mapping as a data asset so that it can be an element of the authored list. It stays
// private to this file; other code sees the plain struct.
class SpecPerformanceMappingAsset : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = PerformanceTuningData::c_mappingTypeName;
    std::string_view TypeName() const override { return TYPE_NAME; }

    PerformanceTuning::SpecPerformanceMapping mapping;

protected:
    void ReadFields(Engine::AssetFields& fields) override
    {
        std::int32_t spec = static_cast<std::int32_t>(mapping.DeviceSpec);
        fields.ReadInt("DeviceSpec", spec);
        // Checked as a number before the cast, so that the enum holds only named values. A 3 is
        // rejected and leaves both the class and the frame rate at their defaults.
        if (spec < 0 || spec > static_cast<std::int32_t>(PerformanceTuning::DeviceSpec::High)) {
            fields.Reject("DeviceSpec", "is not 0 to 2");
            return;
        }
        mapping.DeviceSpec = static_cast<PerformanceTuning::DeviceSpec>(spec);
        fields.ReadInt("FrameRate", mapping.Settings.FrameRate);
    }
};

} // namespace

void PerformanceTuningData::RegisterAssetTypes()
{
    Engine::DataAssetRegistry::Register<PerformanceTuningData>();
    Engine::DataAssetRegistry::Register<SpecPerformanceMappingAsset>();
}

void PerformanceTuningData::ReadFields(Engine::AssetFields& fields)
{
    std::vector<std::shared_ptr<Engine::DataAsset>> authored;
    fields.ReadAssetList("m_performanceMappings", authored);
    for (const std::shared_ptr<Engine::DataAsset>& element : authored) {
        // The cast gives null for an empty element and for one of another type. The test below
        // tells them apart: an empty one is skipped, a wrong type rejects the field and ends the
        // reading.
        auto* mapping = dynamic_cast<SpecPerformanceMappingAsset*>(element.get());
        if (mapping == nullptr) {
            if (element) {
                fields.Reject("m_performanceMappings", "holds an element that is not a mapping");
                return;
            }
            continue;
        }
        m_performanceMappings.push_back(mapping->mapping);
    }
}

void PerformanceTuning::Awake()
{
    Singleton::Awake();
    // Comes before the load below, which needs the table type and its element type.
    PerformanceTuningData::RegisterAssetTypes();
    // Without authored data the table stays empty and the platform's rate is kept.
    if (Engine::Resources::Find(c_sceneDataName)) {
        if (const auto data = Engine::DataAssets::Load<PerformanceTuningData>(c_sceneDataName)) {
            m_performanceMappings = data->m_performanceMappings;
        }
    }
}

void PerformanceTuning::Start()
{
    const DeviceSpec current = GetCurrentDeviceSpec();
    // The search runs in list order, so a second entry for the same class has no effect.
    const auto found = std::find_if(m_performanceMappings.begin(), m_performanceMappings.end(),
                                    [current](const SpecPerformanceMapping& mapping) { return mapping.DeviceSpec == current; });
    if (found != m_performanceMappings.end()) {
        TargetFrameRate::Set(found->Settings.FrameRate);
    }
}
