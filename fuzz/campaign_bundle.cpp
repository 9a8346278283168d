// Reads arbitrary bytes as a campaign bundle, as the remote configuration delivers it. Nothing
// may crash, hang or throw; a bundle that reads must hold only bounded, checked data.

#include "engine/core/Console.h"
#include "services/promotion/CampaignBundle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        return true;
    }();
    (void)s_silenced;

    using Quendle::BrandCampaign::CampaignBundle;
    // The second argument is the same for every input, so only the bytes vary.
    const CampaignBundle::Result read = CampaignBundle::Parse(std::span<const std::uint8_t>(data, size), "0123456789abcdef");
    if (!read.data) {
        // A refused bundle must say why; an empty error counts as a failure.
        if (read.error.empty())
            std::abort();
        return 0;
    }
    const auto& campaign = *read.data;
    if (campaign.campaign_words.size() > CampaignBundle::c_maxWords || campaign.art.size() > CampaignBundle::c_maxArt)
        std::abort();
    for (const std::string& word : campaign.campaign_words) {
        // A word must already equal its own upper-case form, so one lower-case letter that
        // UpperCase changes is enough to abort.
        if (word.empty() || word.size() > CampaignBundle::c_maxWordBytes || CampaignBundle::UpperCase(word) != word)
            std::abort();
    }
    for (const auto& [name, bytes] : campaign.art) {
        // Art needs a name of 1 to 64 bytes, but its data may be empty.
        if (name.empty() || name.size() > 64 || bytes.size() > CampaignBundle::c_maxArtBytes)
            std::abort();
    }
    // The tables are optional, so they are tested for presence before their count is read.
    if (campaign.brand_campaign_string_tables &&
        campaign.brand_campaign_string_tables->string_tables.size() > CampaignBundle::c_maxStringTables)
        std::abort();
    for (const std::string* text : {&campaign.analytics_brand_name, &campaign.analytics_campaign_id}) {
        if (text->size() > CampaignBundle::c_maxTextBytes)
            std::abort();
        for (const char c : *text) {
            // Without the cast, a signed char would make UTF-8 bytes negative: 0xC3 would read as
            // -61 and be taken for a control character.
            if (static_cast<unsigned char>(c) < 0x20)
                std::abort();
        }
    }
    return 0;
}
