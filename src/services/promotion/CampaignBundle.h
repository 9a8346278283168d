#pragma once
// Reads a sponsored-word campaign from the payload of the remote-configuration resource
// "BrandCampaign". The payload is data only, never code: one JSON document
//   {"format": "zindle-campaign", "format_version": 1,
//    "campaign": {the BrandCampaignData fields by name; words in "campaign_words"},
//    "string_tables": [{"language": name, "string_table": text}],
//    "art": {name: SVG text}}
// Art named by the campaign ("results_banner_image", "campaign_upsell_popup_image") must be
// in "art" (the manager hands it to the renderer while the campaign runs). Sounds name the
// game's own packaged clips ("Audio/..."). Links are paths on the backend ("/...", made
// absolute with the backend's address) or addresses the game trusts (PromoLinks).
//
// Before anything is read, the payload must be downloaded and match the size and SHA-256
// the resource declares ("bundle_size", "bundle_sha256"), besides the CRC and hash the
// downloader checked. Every length and count is bounded (constants below); a text with a
// control character, a string key that is not plain ([A-Za-z0-9_.-]), a word that is not
// letters, or art that is not plain SVG (no script, no outside reference) refuses the
// whole bundle. Refusals are values with the reason; nothing throws. Words are kept upper
// case (the round's letters are). Stateless; any thread.

#include "services/promotion/BrandCampaignData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Quendle::Corvane {
class RemoteConfigResource;
}

namespace Quendle::BrandCampaign {

class CampaignBundle {
public:
    CampaignBundle() = delete;

    static constexpr std::string_view c_format = "zindle-campaign";
    static constexpr std::int64_t c_formatVersion = 1;
    static constexpr std::string_view c_sizeKey = "bundle_size";
    static constexpr std::string_view c_digestKey = "bundle_sha256";

    static constexpr std::size_t c_maxBundleBytes = 1024 * 1024;
    static constexpr std::size_t c_maxTextBytes = 256;
    static constexpr std::size_t c_maxLinkBytes = 1024;
    static constexpr std::size_t c_maxWords = 512;
    static constexpr std::size_t c_maxWordBytes = 32;
    static constexpr std::size_t c_maxStringTables = 32;
    static constexpr std::size_t c_maxStringTableBytes = 64 * 1024;
    static constexpr std::size_t c_maxArt = 4;
    static constexpr std::size_t c_maxArtBytes = 256 * 1024;

    struct Result {
        std::shared_ptr<BrandCampaignData> data;
        std::string error;
    };

    // The campaign in `bytes` (already verified); `digest` tells this delivery from others.
    static Result Parse(std::span<const std::uint8_t> bytes, std::string_view digest);
    // Verifies the resource's downloaded payload against its declared size and digest, then
    // parses it.
    static Result Read(const Corvane::RemoteConfigResource& resource);

    // Upper case, for the letters the round deals (ASCII and the Latin-1 letters).
    static std::string UpperCase(std::string_view word);
    // Characters of UTF-8 text (a malformed sequence counts each byte).
    static std::size_t CharacterCount(std::string_view text);
};

} // namespace Quendle::BrandCampaign
