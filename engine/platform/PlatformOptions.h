#pragma once
// The command-line switches the platform layer understands.
//
//   --data-dir=PATH or --data-dir PATH   keep persistent data in PATH
//   --offline                            report no network, whatever the machine has
//   --headless                           record opened links instead of opening them
// Other arguments are left for the rest of the program. Apply() hands the values to the
// services they configure (data folder, reachability, link opener). Small value type.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct PlatformOptions {
    std::optional<std::filesystem::path> dataDirectory;
    bool offline = false;
    bool headless = false;
    // Arguments not consumed here, in order.
    std::vector<std::string> remaining;
    // Problems found while parsing ("--data-dir needs a path").
    std::vector<std::string> errors;

    static PlatformOptions Parse(std::span<const std::string_view> arguments);
    static PlatformOptions Parse(int argc, const char* const* argv);
    void Apply() const;
};

} // namespace Engine
