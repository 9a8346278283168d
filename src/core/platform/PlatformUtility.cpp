/*
 * Treats a platform set as raw unsigned bits and answers each test by masking them.
 */
#include "core/platform/PlatformUtility.h"

#include <array>
#include <string_view>

namespace Quendle::Core {
namespace {

// The seven low bits, 1+2+4+8+16+32+64 = 127. Masking with it makes Everything (-1, all bits set)
// and a plain 127 give the same answers.
constexpr std::uint32_t c_allPlatformBits = 0x7F;

// The order must follow the enum's bits, since ToString uses the bit number as index: entry 4,
// "PC", is the flag 1 << 4 = 16.
constexpr std::array<std::string_view, PlatformUtility::TotalPlatformCount> c_platformNames = {
    "Android", "iOS", "XBoxOne", "PS4", "PC", "Switch", "tvOS",
};

std::uint32_t Bits(PlatformUtility::Platform target)
{
    return static_cast<std::uint32_t>(target);
}

} // namespace

bool PlatformUtility::IsValidForActivePlatform(Platform target)
{
    return (Bits(target) & Bits(Platform::Android)) != 0;
}

bool PlatformUtility::IsAllPlatform(Platform target)
{
    return (Bits(target) & c_allPlatformBits) == c_allPlatformBits;
}

bool PlatformUtility::IsNoPlatform(Platform target)
{
    return (Bits(target) & c_allPlatformBits) == 0;
}

std::string PlatformUtility::ToString(Platform target)
{
    if (target == Platform::Unknown) {
        return "Unknown";
    }
    std::string text;
    for (int bit = 0; bit < TotalPlatformCount; ++bit) {
        if ((Bits(target) & (1u << bit)) != 0) {
            if (!text.empty()) {
                text += ", ";
            }
            text += c_platformNames[static_cast<std::size_t>(bit)];
        }
    }
    return text;
}

} // namespace Quendle::Core
