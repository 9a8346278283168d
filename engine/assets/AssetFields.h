#pragma once
// The authored fields of one data asset while it is being loaded.
//
// A data asset's ReadFields pulls its values by field name. An absent field leaves the
// target untouched (its default stays); a field of the wrong kind, or a value the asset
// rejects, marks the asset as faulty and it loads as none. Fields nobody reads are logged
// as unknown. Lists of nested assets hold one entry per element: `null` is an empty slot,
// an object `{"type": "...", "fields": {...}}` an asset of that registered type. A nested
// element that is faulty or of an unknown type becomes an empty slot (logged) without
// failing its container. Only the asset loader creates these; they live for one
// ReadFields call.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class DataAsset;

class AssetFields {
public:
    struct Source;

    explicit AssetFields(Source& source) : m_source(source) {}
    AssetFields(const AssetFields&) = delete;
    AssetFields& operator=(const AssetFields&) = delete;

    // True when the asset authors `field` (with any value).
    bool Has(std::string_view field) const;

    void ReadString(std::string_view field, std::string& out);
    void ReadBool(std::string_view field, bool& out);
    // A whole number in the 32-bit range.
    void ReadInt(std::string_view field, std::int32_t& out);
    void ReadDouble(std::string_view field, double& out);
    void ReadAssetList(std::string_view field, std::vector<std::shared_ptr<DataAsset>>& out);

    // Marks the asset faulty; `reason` is logged with the asset's place and must not hold
    // secret values.
    void Reject(std::string_view field, std::string_view reason);

    bool Failed() const;
    // Where the asset sits, for log lines: "ConfigManagerData" or "ConfigManagerData.AllConfigs[1]".
    const std::string& Place() const;

private:
    Source& m_source;
};

} // namespace Engine
