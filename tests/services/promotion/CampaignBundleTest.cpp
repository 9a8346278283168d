/*
 * Checks how CampaignBundle turns a downloaded payload into campaign data and which payloads it
 * refuses. Read is tried on whole remote-config resources, where the declared size and digest must
 * fit the bytes. Parse is tried on the text alone, so content rules can be broken without touching
 * the declaration. One bad member refuses the whole bundle, and the result then carries an error
 * text in place of data.
 */
#include "services/promotion/CampaignBundle.h"

#include "backend/services/RemoteConfigResource.h"
#include "backend/services/WWWDownloader.h"
#include "backend/transport/ConnectionConfig.h"
#include "core/json/JSON.h"
#include "engine/assets/Resources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Quendle::BrandCampaign {
namespace {

const std::string c_testBundle = ZINDLE_SOURCE_DIR "/server/config/campaigns/test/payloads/campaign-test.json";

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Binary mode keeps the bytes unchanged, since size and digest are taken from them. A file that
// cannot be opened gives an empty string, which the caller has to check.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class CampaignBundleTest : public ::testing::Test {
protected:
    // The server override fixes the base for backend paths in a bundle, so the expected link does
    // not depend on the environment.
    CampaignBundleTest()
    {
        Engine::Resources::SetRoot(ZINDLE_SOURCE_DIR "/assets");
        Corvane::ConnectionConfig::SetServerOverride("http://127.0.0.1:7357");
    }
    ~CampaignBundleTest() override
    {
        Corvane::ConnectionConfig::SetServerOverride({});
        Engine::Resources::SetRoot({});
    }

    // A small bundle with `campaign` members (JSON member text) and optional extra
    // top-level members.
    static std::string Bundle(const std::string& campaign, const std::string& extra = {})
    {
        // `campaign` lands inside the campaign object and `extra` behind it at the top level, so a
        // non-empty `extra` must start with its own comma.
        return R"({"format":"zindle-campaign","format_version":1,"campaign":{)" + campaign + "}" + extra + "}";
    }

    static CampaignBundle::Result Parse(const std::string& text)
    {
        const std::vector<std::uint8_t> bytes = Bytes(text);
        // The digest is a fixed text unrelated to the bytes. Parse takes it as given; comparing it
        // is left to Read.
        return CampaignBundle::Parse(bytes, "0123456789abcdef");
    }

    // A resource named as the server names the campaign, its payload downloaded as `bytes`,
    // declaring `size` and `digest`.
    static std::shared_ptr<Corvane::RemoteConfigResource> Resource(const std::vector<std::uint8_t>& bytes,
                                                                   const std::string& size, const std::string& digest)
    {
        // Size and digest are plain text and need not fit the bytes, which lets a case declare
        // something untrue.
        auto resource = std::make_shared<Corvane::RemoteConfigResource>();
        const Core::JSONValue tree = Core::JSON::Deserialise(
            R"({"resource_name":"BrandCampaign","resource_version":"1","key_values":{"bundle_size":")" + size +
            R"(","bundle_sha256":")" + digest +
            R"("},"payload":{"guid":"g","id":1,"url":"http://127.0.0.1/payloads/c.json","hash":"h","alias":"c","crc":1,"version":1}})");
        EXPECT_TRUE(resource->LoadFromDataTree(*tree.AsObject(), true));
        auto download = std::make_shared<Corvane::PayloadDownload>("http://127.0.0.1/payloads/c.json");
        download->Finish(std::nullopt, bytes);
        resource->SetPayload(download);
        return resource;
    }
};

TEST_F(CampaignBundleTest, TheAuthoredTestCampaignReadsWhole)
{
    const std::string text = ReadFile(c_testBundle);
    ASSERT_FALSE(text.empty());
    const std::vector<std::uint8_t> bytes = Bytes(text);
    // Size and digest are computed from the file, so editing the authored campaign needs no new
    // digest here, though the values expected below still depend on its content.
    const auto resource = Resource(bytes, std::to_string(bytes.size()), Corvane::WWWDownloader::Sha256Hex(bytes));
    const CampaignBundle::Result read = CampaignBundle::Read(*resource);
    ASSERT_TRUE(read.data) << read.error;
    const BrandCampaignData& campaign = *read.data;
    EXPECT_EQ(campaign.analytics_brand_name, "Lumen Tea");
    EXPECT_EQ(campaign.digest, Corvane::WWWDownloader::Sha256Hex(bytes));
    // Words come upper case, as the round deals its letters; their lengths are judged later.
    ASSERT_GE(campaign.campaign_words.size(), 3u);
    EXPECT_EQ(campaign.campaign_words.front(), "LEAF");
    EXPECT_EQ(campaign.campaign_words.back(), "HONEY");
    // Paths on the backend become addresses on it; the art named is the art brought.
    EXPECT_EQ(campaign.results_banner_url, "http://127.0.0.1:7357/services/xpromo/page/900");
    EXPECT_EQ(campaign.results_banner_image, "logo");
    ASSERT_EQ(campaign.art.size(), 2u);
    EXPECT_EQ(campaign.art.front().first, "logo");
    ASSERT_TRUE(campaign.brand_campaign_string_tables);
    EXPECT_EQ(campaign.brand_campaign_string_tables->string_tables.size(), 2u);
    EXPECT_NEAR(campaign.results_banner_background_colour.g, 0.49f, 1e-6f);
    EXPECT_EQ(campaign.num_games_between_campaign_upsell, 2);
    EXPECT_EQ(campaign.campaign_word_spelled_audio_clip, "Audio/bonus");
}

TEST_F(CampaignBundleTest, ATamperedMisdeclaredOrUndownloadedPayloadIsNeverRead)
{
    const std::vector<std::uint8_t> bytes = Bytes(Bundle(R"("campaign_words":["TEAS"])"));
    const std::string digest = Corvane::WWWDownloader::Sha256Hex(bytes);
    std::vector<std::uint8_t> tampered = bytes;
    // The fourth byte from the end is the quote closing TEAS, so the tampered text is also broken
    // JSON. The case still expects the digest as the reason, so the digest has to be checked
    // before parsing.
    tampered[tampered.size() - 4] = 'X';
    // One byte over the limit. Its row declares the true size and digest, which leaves the limit
    // as the reason for refusal.
    const std::vector<std::uint8_t> oversized(CampaignBundle::c_maxBundleBytes + 1, ' ');
    // In the rows between the tampered and the oversized one the bytes are good and only the
    // declaration is wrong. "12x" shows that digits followed by another character are refused, not
    // read as 12.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string size;
        std::string digest;
        const char* reason;
    } cases[] = {
        {"tampered", tampered, std::to_string(bytes.size()), digest, "SHA-256 differs"},
        {"no digest", bytes, std::to_string(bytes.size()), "", "SHA-256 differs"},
        {"other size", bytes, std::to_string(bytes.size() + 1), digest, "size differs"},
        {"no size", bytes, "", digest, "declares no bundle size"},
        {"size not a number", bytes, "12x", digest, "declares no bundle size"},
        {"oversized", oversized, std::to_string(oversized.size()), Corvane::WWWDownloader::Sha256Hex(oversized),
         "larger than"},
    };
    for (const auto& c : cases) {
        const CampaignBundle::Result read = CampaignBundle::Read(*Resource(c.bytes, c.size, c.digest));
        EXPECT_FALSE(read.data) << c.name;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.name << ": " << read.error;
    }
    // The same bytes, declared rightly (the digest in either case), read.
    std::string upper = digest;
    // The cast matters because toupper is undefined for negative values other than EOF, and char
    // may be signed.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(CampaignBundle::Read(*Resource(bytes, std::to_string(bytes.size()), upper)).data);

    auto pending = Resource(bytes, std::to_string(bytes.size()), digest);
    // Leaves a resource whose declaration is right but whose bytes have not arrived, which Read
    // must report as an error of its own.
    pending->SetPayload(nullptr);
    EXPECT_NE(CampaignBundle::Read(*pending).error.find("not downloaded"), std::string::npos);
}

TEST_F(CampaignBundleTest, AnythingButPlainBoundedDataRefusesTheWholeBundle)
{
    // The backslashes stay in this raw string because the image is pasted into a JSON string; the
    // JSON reader turns them into plain quotes.
    const std::string svgOk = R"(<svg xmlns=\"http://www.w3.org/2000/svg\"><circle r=\"4\"/></svg>)";
    const std::string manyWords = [] {
        std::string words;
        // Running up to and including c_maxWords gives one word more than the limit. The word
        // itself is valid, so only the number is wrong.
        for (std::size_t i = 0; i <= CampaignBundle::c_maxWords; ++i)
            words += std::string(i == 0 ? "" : ",") + "\"TEAS\"";
        return R"("campaign_words":[)" + words + "]";
    }();
    // Each row holds a bundle's text and a fragment of the error expected for it. The j delimiter
    // lets a raw string contain a closing parenthesis followed by a quote, as the script link
    // does. The "too much art" row brings five copies of an image that is accepted alone in the
    // last check.
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not JSON", "<html>", "not a JSON object"},
        {"another format", R"({"format":"zip","format_version":1,"campaign":{}})", "not a campaign bundle"},
        {"a later version", R"({"format":"zindle-campaign","format_version":2,"campaign":{}})", "format version"},
        {"control character", Bundle(R"("analytics_brand_name":"Lumen\u0007Tea")"), "analytics_brand_name"},
        {"long text", Bundle(R"("analytics_brand_name":")" + std::string(300, 'a') + "\""), "analytics_brand_name"},
        {"markup as a key", Bundle(R"("results_banner_branded_title_string_key":"<b>ID</b>")"), "plain string key"},
        {"a number for text", Bundle(R"("analytics_campaign_id":7)"), "is not text"},
        {"untrusted link", Bundle(R"("results_banner_url":"https://tea.elsewhere.example/free")"), "trusted address"},
        {"script link", Bundle(R"j("upsell_popup_url":"javascript:alert(1)")j"), "trusted address"},
        {"sound from a path", Bundle(R"("campaign_word_spelled_audio_clip":"../../etc/passwd")"), "game's sounds"},
        {"art not brought", Bundle(R"("results_banner_image":"logo")"), "does not bring"},
        {"script in art", Bundle("", R"j(,"art":{"logo":"<svg><script>x()</script></svg>"})j"), "<script"},
        {"outside reference", Bundle("", R"(,"art":{"logo":"<svg><use href=\"file:///etc/x\"/></svg>"})"),
         "refers outside"},
        {"css reference", Bundle("", R"j(,"art":{"logo":"<svg style=\"fill:url(https://x.example/a)\"/>"})j"),
         "refers outside"},
        {"entity", Bundle("", R"(,"art":{"logo":"<?xml version=\"1.0\"?><!DOCTYPE svg><svg/>"})"), "<!doctype"},
        {"not svg", Bundle("", R"(,"art":{"logo":"\u0089PNG"})"), "is not SVG"},
        {"too much art", Bundle("", R"(,"art":{"a":")" + svgOk + R"(","b":")" + svgOk + R"(","c":")" + svgOk +
                                        R"(","d":")" + svgOk + R"(","e":")" + svgOk + R"("})"),
         "too much art"},
        {"too many words", Bundle(manyWords), "too many campaign words"},
        {"a word with digits", Bundle(R"("campaign_words":["TE4S"])"), "word of letters"},
        {"colour out of range", Bundle(R"("results_banner_background_colour":[1,0,0,2])"), "colour"},
        {"three channels", Bundle(R"("results_banner_background_colour":[1,0,0])"), "colour"},
        {"spacing out of range", Bundle(R"("num_games_between_campaign_upsell":-5)"), "num_games_between"},
        {"multiplier not finite", Bundle(R"("num_games_between_campaign_upsell_multiplier":1e999)"), ""},
        {"table language path", Bundle("", R"(,"string_tables":[{"language":"../english","string_table":"x"}])"),
         "plain language name"},
    };
    for (const auto& c : cases) {
        const CampaignBundle::Result read = Parse(c.text);
        EXPECT_FALSE(read.data) << c.name;
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.name << ": " << read.error;
    }
    // Plain art and words with Spanish letters pass.
    const CampaignBundle::Result plain =
        Parse(Bundle(R"("results_banner_image":"logo","campaign_words":["año","PIÑA"])", R"(,"art":{"logo":")" + svgOk + R"("})"));
    ASSERT_TRUE(plain.data) << plain.error;
    // Upper-casing reaches beyond ASCII: "año" comes back as "AÑO", while "PIÑA" stays as it is.
    EXPECT_EQ(plain.data->campaign_words, (std::vector<std::string>{"AÑO", "PIÑA"}));
}

} // namespace
} // namespace Quendle::BrandCampaign
