#pragma once
// The platform sets that authored platform-specific data is tagged with: bit flags over
// the seven platforms the data knows, and the tests on them. This build runs the game as
// the Android build does, so the active platform is Android. Stateless; any thread.

#include <cstdint>
#include <string>

namespace Quendle::Core {

class PlatformUtility {
public:
    enum class Platform : std::int32_t {
        Unknown = 0,
        Android = 1,
        iOS = 2,
        XBoxOne = 4,
        PS4 = 8,
        PC = 16,
        Switch = 32,
        tvOS = 64,
        Everything = -1,
    };

    static constexpr int TotalPlatformCount = 7;

    static Platform GetActivePlatform() { return Platform::Android; }
    static bool IsValidForActivePlatform(Platform target);
    // All seven platform bits are set (higher bits do not matter).
    static bool IsAllPlatform(Platform target);
    // None of the seven platform bits is set.
    static bool IsNoPlatform(Platform target);
    // "Unknown" for 0; otherwise the names of the set platform bits from the lowest up,
    // joined with ", ". Bits above the seven are ignored.
    static std::string ToString(Platform target);
};

} // namespace Quendle::Core
