#pragma once
// This device's push token on the desktop: made once from the secure random source and
// kept in the data folder as "push_device_token" (mode 0600), so the game's server goes on
// knowing the device across restarts.
//
// The token is "desktop-" followed by 32 lower-case hex digits. LoadOrCreate answers the
// kept token, or makes, stores and answers a new one when there is none; a file that does
// not hold a well-formed token is logged (never its content) and replaced. None when no
// random bytes or no file could be had; the reason is logged. The token is a credential
// for the device's pushes: it never goes into a log. Any thread, one caller at a time.

#include "engine/platform/FileSystem.h"

#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Notifications {

class PushDeviceToken {
public:
    static constexpr const char* c_fileName = "push_device_token";
    static constexpr std::string_view c_prefix = "desktop-";

    static std::optional<std::string> LoadOrCreate(const Engine::FileSystem& files);
    static bool IsWellFormed(std::string_view token);
};

} // namespace Quendle::Notifications
