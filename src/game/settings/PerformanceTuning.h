#pragma once
// Maps a device class to performance settings and, once before its first frame, applies the
// frame rate of the current class. Every device counts as Standard.
//
// A single-instance scene component (found or created on first use, kept across scene
// loads). Its mapping table is authored scene data: at creation the component reads the
// data asset "PerformanceTuning" (type "PerformanceTuningData", a list of mappings with a
// "DeviceSpec" 0..2 and a "FrameRate"), when there is one. The first mapping for Standard
// sets the platform's target frame rate; without one the rate is left as the platform has
// it. Main thread only; not copyable (a component).

#include "core/singletons/Singleton.h"
#include "engine/assets/DataAsset.h"

#include <cstdint>
#include <string_view>
#include <vector>

class PerformanceTuning : public Quendle::Core::Singleton<PerformanceTuning> {
    ENGINE_COMPONENT(PerformanceTuning, "PerformanceTuning")

public:
    enum class DeviceSpec : std::int32_t { Low = 0, Standard = 1, High = 2 };

    struct PerformanceSettings {
        std::int32_t FrameRate = 0;
    };

    struct SpecPerformanceMapping {
        PerformanceTuning::DeviceSpec DeviceSpec = DeviceSpec::Standard;
        PerformanceSettings Settings;
    };

    static constexpr std::string_view c_sceneDataName = "PerformanceTuning";

    static DeviceSpec GetCurrentDeviceSpec() { return DeviceSpec::Standard; }

    std::vector<SpecPerformanceMapping> m_performanceMappings;

protected:
    void Awake() override;
    void Start() override;
};

// The authored mapping table of the component.
class PerformanceTuningData : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "PerformanceTuningData";
    static constexpr std::string_view c_mappingTypeName = "PerformanceTuning+SpecPerformanceMapping";

    std::string_view TypeName() const override { return TYPE_NAME; }

    // Registers this asset and its mapping element type; idempotent.
    static void RegisterAssetTypes();

    std::vector<PerformanceTuning::SpecPerformanceMapping> m_performanceMappings;

protected:
    void ReadFields(Engine::AssetFields& fields) override;
};
