/*
 * Turns the bytes of a downloaded campaign into a BrandCampaignData, or into a reason for refusing
 * them. Read checks the payload against the size and SHA-256 its resource declares, Parse bounds
 * it and parses the JSON, and Reader copies the values that pass their checks into a new record.
 * One bad value refuses the whole bundle, while an optional field that is missing keeps the
 * default of BrandCampaignData. UpperCase and CharacterCount also serve the manager, so that both
 * sides treat words alike.
 */
#include "services/promotion/CampaignBundle.h"

#include "backend/services/RemoteConfigResource.h"
#include "backend/services/WWWDownloader.h"
#include "engine/assets/Resources.h"
#include "services/promotion/PromoLinks.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace Quendle::BrandCampaign {
namespace {

// Chooses the check ReadText makes after those common to all texts: none for Text, a plain name
// for Key, an accepted address for Link, a packaged sound for Clip, and a piece the bundle brought
// for Art.
enum class Kind { Text, Key, Link, Clip, Art };

// Ties a JSON name to the record member it fills. The pointer to member lets one loop read all the
// texts.
struct TextField {
    const char* name;
    std::string BrandCampaignData::*member;
    Kind kind;
};

// A new text field needs a row here besides its member. Rows are read in order, so the first
// faulty one supplies the error. results_banner_url_display_string is a Key: it must name a text
// in the string tables and cannot hold the displayed address itself.
const TextField c_textFields[] = {
    {"analytics_brand_name", &BrandCampaignData::analytics_brand_name, Kind::Text},
    {"analytics_campaign_id", &BrandCampaignData::analytics_campaign_id, Kind::Text},
    {"campaign_word_spelled_audio_clip", &BrandCampaignData::campaign_word_spelled_audio_clip, Kind::Clip},
    {"campaign_results_music_clip", &BrandCampaignData::campaign_results_music_clip, Kind::Clip},
    {"results_banner_image", &BrandCampaignData::results_banner_image, Kind::Art},
    {"bonus_lootsie_points_string_key", &BrandCampaignData::bonus_lootsie_points_string_key, Kind::Key},
    {"results_banner_branded_title_string_key", &BrandCampaignData::results_banner_branded_title_string_key, Kind::Key},
    {"results_banner_branded_subtext_string_key", &BrandCampaignData::results_banner_branded_subtext_string_key,
     Kind::Key},
    {"results_banner_url_display_string", &BrandCampaignData::results_banner_url_display_string, Kind::Key},
    {"results_banner_url", &BrandCampaignData::results_banner_url, Kind::Link},
    {"results_banner_branded_link_info_string_key", &BrandCampaignData::results_banner_branded_link_info_string_key,
     Kind::Key},
    {"campaign_upsell_popup_image", &BrandCampaignData::campaign_upsell_popup_image, Kind::Art},
    {"upsell_popup_title_string_key", &BrandCampaignData::upsell_popup_title_string_key, Kind::Key},
    {"upsell_popup_title_non_lootsie_string_key", &BrandCampaignData::upsell_popup_title_non_lootsie_string_key,
     Kind::Key},
    {"upsell_popup_bubble_string_key", &BrandCampaignData::upsell_popup_bubble_string_key, Kind::Key},
    {"upsell_popup_bubble_non_lootsie_string_key", &BrandCampaignData::upsell_popup_bubble_non_lootsie_string_key,
     Kind::Key},
    {"upsell_popup_word_subtext_string_key", &BrandCampaignData::upsell_popup_word_subtext_string_key, Kind::Key},
    {"upsell_popup_word_subtext_non_lootsie_string_key",
     &BrandCampaignData::upsell_popup_word_subtext_non_lootsie_string_key, Kind::Key},
    {"upsell_popup_url", &BrandCampaignData::upsell_popup_url, Kind::Link},
};

struct BoolField {
    const char* name;
    bool BrandCampaignData::*member;
};

const BoolField c_boolFields[] = {
    {"disabled_by_no_ads", &BrandCampaignData::disabled_by_no_ads},
    {"requires_lootsie", &BrandCampaignData::requires_lootsie},
    {"only_show_campaign_upsell_once", &BrandCampaignData::only_show_campaign_upsell_once},
    {"override_lootsie_achievement_banner", &BrandCampaignData::override_lootsie_achievement_banner},
};

struct IntField {
    const char* name;
    std::int32_t BrandCampaignData::*member;
    // Both bounds are allowed values. They have to fit in 32 bits, as ReadCampaign narrows the
    // number after testing it against them.
    std::int64_t low;
    std::int64_t high;
};

// Only the popup spacing may be -1, which the manager takes as no popup.
const IntField c_intFields[] = {
    {"num_lootsie_points_per_word", &BrandCampaignData::num_lootsie_points_per_word, 0, 1000},
    {"num_games_between_campaign_upsell", &BrandCampaignData::num_games_between_campaign_upsell, -1, 1000},
    {"num_games_between_campaign_upsell_max", &BrandCampaignData::num_games_between_campaign_upsell_max, 0, 1000},
};

// Finds ASCII control characters. allowLines exempts tabs and line breaks, which the tab-separated
// string tables are built from.
bool HasControl(std::string_view text, bool allowLines)
{
    return std::any_of(text.begin(), text.end(), [allowLines](char c) {
        // Where char is signed, a byte such as 0xC3 would be negative and wrongly count as below
        // 0x20, so it is compared as unsigned.
        const auto byte = static_cast<unsigned char>(c);
        if (allowLines && (c == '\n' || c == '\r' || c == '\t'))
            return false;
        return byte < 0x20 || byte == 0x7f;
    });
}

// Accepts 1 to 64 ASCII letters, digits, underscores, dots and hyphens: "upsell.title_1" passes,
// while "a/b" and an empty text do not.
bool IsPlainKey(std::string_view text)
{
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.'
            || c == '-';
    });
}

// Walks from character to character. The high bits of the lead byte give the length (0xC3 shifted
// right by 5 is 6, so two bytes), and each byte after it must have the form 10xxxxxx. A stray
// continuation byte gives length 0 and fails.
bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        // A sequence cut off by the end of the text fails here, before the loop below could read
        // past it.
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Changes ASCII letters only and does not depend on the locale; the bytes of other characters stay
// as they are.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

// Plain SVG: no script or foreign content, no entities, and every reference inside the
// document itself ("#id").
std::optional<std::string> CheckArt(std::string_view svg)
{
    // The searches run on a lower-case copy, so "<SCRIPT" is found as well. An empty answer means
    // the art passed; otherwise the text is the end of a sentence that ReadArt begins with the
    // name of the piece.
    const std::string lower = Lower(svg);
    const std::size_t start = lower.find_first_not_of(" \t\r\n");
    // White space may come first, followed by either the svg element or an XML declaration.
    if (start == std::string::npos || !(lower.compare(start, 4, "<svg") == 0 || lower.compare(start, 5, "<?xml") == 0))
        return "is not SVG";
    for (const char* banned : {"<script", "<!doctype", "<!entity", "<foreignobject", "javascript:", "<iframe", "<image"}) {
        if (lower.find(banned) != std::string::npos)
            return std::string("holds ") + banned;
    }
    for (const char* reference : {"href", "url("}) {
        // Visits each occurrence, including the one inside "xlink:href". For href="#glow" the
        // position ends on '#' and the search goes on; for href="logo.png" it ends on 'l' and the
        // art is refused.
        for (std::size_t at = lower.find(reference); at != std::string::npos; at = lower.find(reference, at + 1)) {
            std::size_t value = at + std::string_view(reference).size();
            if (std::string_view(reference) == "href") {
                // "href" with no equals sign after it is not an attribute with a value, so it is
                // passed over. "url(" is followed directly by its value and skips this step.
                value = lower.find_first_not_of(" \t\r\n", value);
                if (value == std::string::npos || lower[value] != '=')
                    continue;
                ++value;
            }
            // Steps over quotes and white space, so url( '#a' ) is judged by its '#' like url(#a).
            value = lower.find_first_not_of(" \t\r\n\"'", value);
            if (value == std::string::npos || lower[value] != '#')
                return "refers outside itself";
        }
    }
    return std::nullopt;
}

// Fills one record from one parsed bundle. It is meant for a single Read, because the first error
// is kept and never cleared.
class Reader {
public:
    explicit Reader(std::string_view digest) : m_digest(digest) {}

    std::shared_ptr<BrandCampaignData> Read(simdjson::dom::object root)
    {
        std::string_view format;
        std::int64_t version = 0;
        // simdjson carries a failed lookup through the chain, so a missing key and a value of the
        // wrong type both end up here as an error code. Format and version come first, so that a
        // document of another kind is refused for that and not for some field.
        if (root["format"].get_string().get(format) != simdjson::SUCCESS || format != CampaignBundle::c_format)
            return Fail("not a campaign bundle");
        if (root["format_version"].get_int64().get(version) != simdjson::SUCCESS ||
            version != CampaignBundle::c_formatVersion)
            return Fail("an unknown format version");
        simdjson::dom::object campaign;
        if (root["campaign"].get_object().get(campaign) != simdjson::SUCCESS)
            return Fail("no \"campaign\" object");
        auto data = std::make_shared<BrandCampaignData>();
        data->digest = std::string(m_digest);
        // The order matters: ReadCampaign accepts the name of a piece of art only if ReadArt has
        // already stored that piece. The first step to fail ends the reading, and the partly
        // filled record is dropped.
        if (!ReadArt(root, *data) || !ReadCampaign(campaign, *data) || !ReadStringTables(root, *data))
            return nullptr;
        return data;
    }

    const std::string& Error() const { return m_error; }

private:
    // Keeps the first reason, so a later and more general one cannot replace it. It returns null
    // so that Read can fail in a single statement.
    std::shared_ptr<BrandCampaignData> Fail(std::string why)
    {
        if (m_error.empty())
            m_error = std::move(why);
        return nullptr;
    }
    // The counterpart of Fail for the steps that answer with a bool.
    bool Refuse(std::string why)
    {
        Fail(std::move(why));
        return false;
    }

    // Art is optional. Without it the list stays empty, and a campaign field that names a piece is
    // then refused by ReadText.
    bool ReadArt(simdjson::dom::object root, BrandCampaignData& data)
    {
        simdjson::dom::element art;
        if (root["art"].get(art) != simdjson::SUCCESS)
            return true;
        simdjson::dom::object pieces;
        if (art.get_object().get(pieces) != simdjson::SUCCESS)
            return Refuse("\"art\" is not an object");
        for (const auto field : pieces) {
            // Tested before a piece is added, so exactly c_maxArt pieces are still accepted.
            if (data.art.size() >= CampaignBundle::c_maxArt)
                return Refuse("too much art");
            std::string_view svg;
            if (!IsPlainKey(field.key) || field.value.get_string().get(svg) != simdjson::SUCCESS)
                return Refuse("art must be named plainly and be SVG text");
            if (svg.size() > CampaignBundle::c_maxArtBytes)
                return Refuse("art " + std::string(field.key) + " is too large");
            if (auto fault = CheckArt(svg))
                return Refuse("art " + std::string(field.key) + " " + *fault);
            // The bytes are copied because the view points into the parser's document, which does
            // not outlive Parse.
            data.art.emplace_back(std::string(field.key), std::vector<std::uint8_t>(svg.begin(), svg.end()));
        }
        return true;
    }

    // Reads one text by its row in the table. A missing, null or empty value is no error and
    // leaves the member empty.
    bool ReadText(simdjson::dom::object campaign, const TextField& field, BrandCampaignData& data)
    {
        simdjson::dom::element element;
        if (campaign[field.name].get(element) != simdjson::SUCCESS || element.is_null())
            return true;
        std::string_view text;
        if (element.get_string().get(text) != simdjson::SUCCESS)
            return Refuse(std::string(field.name) + " is not text");
        if (text.empty())
            return true;
        // The limit is in bytes and applies to the text as delivered, before a backend address is
        // put in front of it.
        const std::size_t limit = field.kind == Kind::Link ? CampaignBundle::c_maxLinkBytes : CampaignBundle::c_maxTextBytes;
        if (text.size() > limit || HasControl(text, false) || !IsValidUtf8(text))
            return Refuse(std::string(field.name) + " is too long or not plain text");
        std::string value(text);
        switch (field.kind) {
        case Kind::Text:
            break;
        case Kind::Key:
            if (!IsPlainKey(text))
                return Refuse(std::string(field.name) + " is not a plain string key");
            break;
        case Kind::Clip:
            // The prefix narrows the valid resource names down to sounds.
            if (!text.starts_with("Audio/") || !Engine::Resources::IsValidName(text))
                return Refuse(std::string(field.name) + " does not name one of the game's sounds");
            break;
        case Kind::Art: {
            // The name must match exactly, including its case.
            const bool brought = std::any_of(data.art.begin(), data.art.end(),
                                             [&](const auto& piece) { return piece.first == text; });
            if (!brought)
                return Refuse(std::string(field.name) + " names art the bundle does not bring");
            break;
        }
        case Kind::Link: {
            // A single leading slash means a path on the configured backend. Two slashes begin a
            // host of their own, so such a text is not completed and goes to the address test as
            // it stands.
            if (text.starts_with("/") && !text.starts_with("//")) {
                const std::string backend = Promotion::PromoLinks::BackendAddress();
                if (backend.empty())
                    return Refuse(std::string(field.name) + " is a path and no backend is configured");
                value = backend + value;
            }
            // Tested after the backend address was added, so a completed path has to pass the same
            // test as a full link.
            if (!Promotion::PromoLinks::IsTrustedPage(value))
                return Refuse(std::string(field.name) + " is not a trusted address");
            break;
        }
        }
        // Reached only after the checks for its kind, so a refused text never gets into the
        // record.
        data.*field.member = std::move(value);
        return true;
    }

    // Reads the three tables first and then the multiplier, the colour and the words, which have
    // shapes of their own. Unlike in ReadText, a null outside the text fields is a value of the
    // wrong type and refuses the bundle.
    bool ReadCampaign(simdjson::dom::object campaign, BrandCampaignData& data)
    {
        for (const TextField& field : c_textFields) {
            if (!ReadText(campaign, field, data))
                return false;
        }
        for (const BoolField& field : c_boolFields) {
            simdjson::dom::element element;
            if (campaign[field.name].get(element) != simdjson::SUCCESS)
                continue;
            bool value = false;
            if (element.get_bool().get(value) != simdjson::SUCCESS)
                return Refuse(std::string(field.name) + " is not true or false");
            data.*field.member = value;
        }
        for (const IntField& field : c_intFields) {
            simdjson::dom::element element;
            if (campaign[field.name].get(element) != simdjson::SUCCESS)
                continue;
            std::int64_t value = 0;
            // simdjson does not turn a fraction into an integer here, so even 3.0 is refused.
            if (element.get_int64().get(value) != simdjson::SUCCESS || value < field.low || value > field.high)
                return Refuse(std::string(field.name) + " is not a whole number from " + std::to_string(field.low)
                              + " to " + std::to_string(field.high));
            data.*field.member = static_cast<std::int32_t>(value);
        }
        if (simdjson::dom::element element; campaign["num_games_between_campaign_upsell_multiplier"].get(element) == simdjson::SUCCESS) {
            double value = 0.0;
            // get_double also takes whole numbers, so both 2 and 1.5 are accepted.
            if (element.get_double().get(value) != simdjson::SUCCESS || !std::isfinite(value) || value < 0.0 || value > 100.0)
                return Refuse("num_games_between_campaign_upsell_multiplier is not a number from 0 to 100");
            data.num_games_between_campaign_upsell_multiplier = static_cast<float>(value);
        }
        if (simdjson::dom::element element; campaign["results_banner_background_colour"].get(element) == simdjson::SUCCESS) {
            simdjson::dom::array channels;
            float rgba[4] = {0, 0, 0, 0};
            std::size_t count = 0;
            if (element.get_array().get(channels) != simdjson::SUCCESS)
                return Refuse("results_banner_background_colour is not four numbers");
            for (const auto channel : channels) {
                double value = 0.0;
                // The count is tested first, so a fifth channel is refused before anything is
                // written past the end of rgba.
                if (count >= 4 || channel.get_double().get(value) != simdjson::SUCCESS || !(value >= 0.0 && value <= 1.0))
                    return Refuse("results_banner_background_colour is not four numbers from 0 to 1");
                rgba[count++] = static_cast<float>(value);
            }
            // Too few channels are refused as well: [1, 0, 0] would otherwise become a colour with
            // an alpha of 0.
            if (count != 4)
                return Refuse("results_banner_background_colour is not four numbers from 0 to 1");
            data.results_banner_background_colour = Engine::Colour{rgba[0], rgba[1], rgba[2], rgba[3]};
        }
        if (simdjson::dom::element element; campaign["campaign_words"].get(element) == simdjson::SUCCESS) {
            simdjson::dom::array words;
            if (element.get_array().get(words) != simdjson::SUCCESS)
                return Refuse("campaign_words is not a list");
            for (const auto word : words) {
                std::string_view text;
                if (data.campaign_words.size() >= CampaignBundle::c_maxWords)
                    return Refuse("too many campaign words");
                // Among ASCII characters only letters pass, while bytes from 0x80 up are let
                // through for accented letters: "café" is accepted and "top-10" is not.
                if (word.get_string().get(text) != simdjson::SUCCESS || text.empty() ||
                    text.size() > CampaignBundle::c_maxWordBytes || !IsValidUtf8(text) ||
                    std::any_of(text.begin(), text.end(), [](char c) {
                        const auto byte = static_cast<unsigned char>(c);
                        return byte < 0x80 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
                    }))
                    return Refuse("a campaign word is not a word of letters");
                // Stored in upper case, the form OnWordSpelled compares with. Words that do not
                // have four characters are kept here; the manager leaves them out when it
                // activates the campaign.
                data.campaign_words.push_back(CampaignBundle::UpperCase(text));
            }
        }
        return true;
    }

    // The tables are optional. Without them the pointer stays null and the manager merges nothing;
    // an empty list gives a holder without tables, which has the same effect.
    bool ReadStringTables(simdjson::dom::object root, BrandCampaignData& data)
    {
        simdjson::dom::element element;
        if (root["string_tables"].get(element) != simdjson::SUCCESS)
            return true;
        simdjson::dom::array tables;
        if (element.get_array().get(tables) != simdjson::SUCCESS)
            return Refuse("string_tables is not a list");
        auto holder = std::make_shared<BrandCampaignStringTables>();
        for (const auto table : tables) {
            std::string_view language;
            std::string_view text;
            if (holder->string_tables.size() >= CampaignBundle::c_maxStringTables)
                return Refuse("too many string tables");
            // An entry that is not an object fails here too, because its lookups return an error
            // instead of a value.
            if (table["language"].get_string().get(language) != simdjson::SUCCESS || !IsPlainKey(language) ||
                table["string_table"].get_string().get(text) != simdjson::SUCCESS)
                return Refuse("a string table needs a plain language name and its text");
            if (text.size() > CampaignBundle::c_maxStringTableBytes || HasControl(text, true) || !IsValidUtf8(text))
                return Refuse("the " + std::string(language) + " string table is too large or not plain text");
            holder->string_tables.push_back(BrandCampaignStringTable{std::string(language), std::string(text)});
        }
        // Handed over once all tables have passed, so the record never holds part of the list.
        data.brand_campaign_string_tables = std::move(holder);
        return true;
    }

    // A view only: the digest given to the constructor has to outlive the reader.
    std::string_view m_digest;
    std::string m_error;
};

} // namespace

// Changes ASCII letters and the accented Latin-1 letters in place, so the length in bytes stays
// the same. "é" is C3 A9 in UTF-8, and A9 less 20 (hex) is 89, which makes C3 89, "É". Other
// characters stay as they are, among them "ß" (C3 9F), which lies below the range.
std::string CampaignBundle::UpperCase(std::string_view word)
{
    std::string upper(word);
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const auto byte = static_cast<unsigned char>(upper[i]);
        if (byte >= 'a' && byte <= 'z') {
            upper[i] = static_cast<char>(byte - 32);
        } else if (byte == 0xc3 && i + 1 < upper.size()) {
            // Latin-1 small letters U+00E0..U+00FE (but not U+00F7, the division sign).
            const auto next = static_cast<unsigned char>(upper[i + 1]);
            if (next >= 0xa0 && next <= 0xbe && next != 0xb7)
                upper[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return upper;
}

// Counts the bytes that begin a character by leaving out those of the form 10xxxxxx, so "É" (C3
// 89) counts once. The text should be valid UTF-8, which Reader checks for campaign words. An
// accent stored as a separate combining character counts as one more.
std::size_t CampaignBundle::CharacterCount(std::string_view text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// Works on bytes alone, without a resource, and therefore tests the size itself. The digest is
// stored as given and not compared with the bytes. A null record in the result always comes with a
// reason.
CampaignBundle::Result CampaignBundle::Parse(std::span<const std::uint8_t> bytes, std::string_view digest)
{
    if (bytes.size() > c_maxBundleBytes)
        return {nullptr, "the bundle is larger than " + std::to_string(c_maxBundleBytes) + " bytes"};
    // The parser owns the document that root and the string views point into, so it has to live
    // until the reader has copied what it keeps.
    simdjson::dom::parser parser;
    // simdjson may read a little beyond the end of its input, so the bytes are copied into a
    // buffer with the padding it needs.
    const simdjson::padded_string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    simdjson::dom::object root;
    if (parser.parse(text).get_object().get(root) != simdjson::SUCCESS)
        return {nullptr, "the bundle is not a JSON object"};
    Reader reader(digest);
    std::shared_ptr<BrandCampaignData> data = reader.Read(root);
    if (!data)
        return {nullptr, "the bundle was refused: " + reader.Error()};
    return {std::move(data), {}};
}

// The checks run from cheap to costly: the download state, the declared size, the real size, and
// only then the hash over all bytes.
CampaignBundle::Result CampaignBundle::Read(const Corvane::RemoteConfigResource& resource)
{
    const std::shared_ptr<Corvane::PayloadDownload>& payload = resource.Payload();
    if (!payload || resource.PayloadLoadedState() != Corvane::RemoteConfigResource::PayloadState::Downloaded)
        return {nullptr, "the payload is not downloaded"};
    const std::vector<std::uint8_t>& bytes = payload->Bytes();
    const std::string declaredSize = resource.GetResourceValue(c_sizeKey, "");
    std::uint64_t size = 0;
    // from_chars stops at the first character that is not a digit and still reports success, so
    // the end pointer is tested too: "12x" would otherwise pass as 12. A number too large for 64
    // bits is reported through ec.
    const auto parsed = std::from_chars(declaredSize.data(), declaredSize.data() + declaredSize.size(), size);
    if (declaredSize.empty() || parsed.ec != std::errc() || parsed.ptr != declaredSize.data() + declaredSize.size())
        return {nullptr, "the resource declares no bundle size"};
    if (size > c_maxBundleBytes || bytes.size() > c_maxBundleBytes)
        return {nullptr, "the bundle is larger than " + std::to_string(c_maxBundleBytes) + " bytes"};
    if (size != bytes.size())
        return {nullptr, "the bundle's size differs from the declared size"};
    const std::string digest = Corvane::WWWDownloader::Sha256Hex(bytes);
    // The declared digest may be written in either case, so it is lowered before the comparison.
    if (Lower(resource.GetResourceValue(c_digestKey, "")) != digest)
        return {nullptr, "the bundle's SHA-256 differs from the declared digest"};
    // Passes on the computed digest, which the manager later compares to tell a new delivery from
    // a repeated one.
    return Parse(bytes, digest);
}

} // namespace Quendle::BrandCampaign
