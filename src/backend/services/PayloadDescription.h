#pragma once
// Describes a downloadable payload of a configuration resource or a message: "guid", "id",
// "url", "hash", "alias", "crc" (kept as its low 32 bits) and "version", all required.
// A small value type.

#include "core/json/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Quendle::Corvane {

class PayloadDescription {
public:
    std::string GUID;
    std::string Alias;
    std::string URL;
    std::string Hash;
    std::int32_t ID = 0;
    std::int32_t Version = 0;
    std::uint32_t CRC = 0;

    // None when a member is missing or of the wrong kind.
    static std::optional<PayloadDescription> CreateFromDataTree(const Core::JSONObject& tree);
    // "guid", "id", "url", "hash", "alias", "crc", "version", in this order.
    Core::JSONObject ToDataTree() const;
    std::string ToString() const;

    friend bool operator==(const PayloadDescription&, const PayloadDescription&) = default;
};

} // namespace Quendle::Corvane
