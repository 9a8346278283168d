/*
 * Reads the platform switches from the command line into a plain value, then passes that value on
 * to the data folder, reachability and link opener. Parsing changes no global state; Apply does,
 * and belongs before the first use of Preferences::App, which binds to the data folder then.
 */
#include "engine/platform/PlatformOptions.h"

#include "engine/platform/DataFolder.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/UrlOpener.h"

namespace Engine {
namespace {

constexpr std::string_view c_dataDir = "--data-dir";

} // namespace

PlatformOptions PlatformOptions::Parse(std::span<const std::string_view> arguments)
{
    PlatformOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--offline") {
            options.offline = true;
        } else if (argument == "--headless") {
            options.headless = true;
        } else if (argument == c_dataDir || argument.starts_with("--data-dir=")) {
            std::string_view value;
            if (argument == c_dataDir) {
                if (i + 1 < arguments.size()) {
                    // Advancing i consumes the path, so it does not land in remaining.
                    value = arguments[++i];
                }
            } else {
                // Skips the switch and its equals sign: 10 + 1 characters, so --data-dir=/tmp/a
                // gives /tmp/a.
                value = argument.substr(c_dataDir.size() + 1);
            }
            if (value.empty()) {
                options.errors.emplace_back("--data-dir needs a path");
            } else {
                options.dataDirectory = std::filesystem::path(value);
            }
        } else {
            options.remaining.emplace_back(argument);
        }
    }
    return options;
}

PlatformOptions PlatformOptions::Parse(int argc, const char* const* argv)
{
    std::vector<std::string_view> arguments;
    // Starts at 1 because argv[0] is the program name.
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return Parse(arguments);
}

void PlatformOptions::Apply() const
{
    if (dataDirectory) {
        // Made absolute now, so a later change of working directory does not move the folder.
        DataFolder::SetOverride(std::filesystem::absolute(*dataDirectory));
    }
    Reachability::Instance().SetForcedOffline(offline);
    UrlOpener::SetHeadless(headless);
}

} // namespace Engine
