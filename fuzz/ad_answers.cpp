// The advert server's answers as the desktop ad SDK reads them, from whoever answers at its
// address: an advert (fill), the capped placements, an impression, an error object, and the
// advert's image bytes. Every input is read without crashing, hanging or throwing, and what
// is accepted holds to the SDK's promises: an accepted advert names one of the server's own
// images of an accepted kind, keeps only an https link and only cleaned texts within their
// lengths; an accepted image is a PNG within the size limits or an SVG.

#include "services/ads/DesktopAdMediationSdk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using Quendle::Advertising::DesktopAdMediationSdk;
using Quendle::Advertising::HouseAdvert;

namespace {

std::size_t Characters(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

void Clean(std::string_view text, std::size_t limit)
{
    if (Characters(text) > limit)
        std::abort();
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            std::abort();
    }
}

void ReadAdvert(std::string_view json)
{
    HouseAdvert advert;
    std::string imagePath;
    if (DesktopAdMediationSdk::ParseAdvert(json, advert, imagePath))
        return;
    if (!imagePath.starts_with("/ads/v1/image/") || imagePath.find("..") != std::string::npos ||
        imagePath.find('/', 14) != std::string::npos)
        std::abort();
    if (advert.imageType != "image/png" && advert.imageType != "image/svg+xml")
        std::abort();
    if (!advert.link.empty() && !advert.link.starts_with("https://"))
        std::abort();
    Clean(advert.id, 64);
    Clean(advert.headline, 60);
    Clean(advert.body, 160);
    Clean(advert.action, 32);
    Clean(advert.link, 400);
}

void ReadImage(const std::uint8_t* data, std::size_t size)
{
    HouseAdvert advert;
    advert.image.assign(data, data + size);
    for (const char* type : {"image/png", "image/svg+xml"}) {
        advert.imageType = type;
        if (DesktopAdMediationSdk::CheckImage(advert))
            continue;
        if (size == 0 || size > 1024 * 1024)
            std::abort();
        if (advert.imageType == "image/png") {
            const auto word = [data](std::size_t at) {
                return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) | (std::uint32_t{data[at + 2]} << 8) |
                       std::uint32_t{data[at + 3]};
            };
            if (size < 24 || word(16) == 0 || word(16) > 2048 || word(20) == 0 || word(20) > 2048)
                std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAdvert(text);
    if (const auto capped = DesktopAdMediationSdk::ParseCaps(text)) {
        for (const std::string& name : *capped) {
            if (name.size() > 64)
                std::abort();
        }
    }
    static_cast<void>(DesktopAdMediationSdk::ParseImpression(text));
    if (const auto error = DesktopAdMediationSdk::ParseError(text))
        Clean(error->description, 120);
    ReadImage(data, size);
    Clean(DesktopAdMediationSdk::CleanText(text, 40), 40);
    return 0;
}
