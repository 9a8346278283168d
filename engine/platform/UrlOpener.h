#pragma once
// Opens web links in the user's browser.
//
// Only http and https links with a host are opened, and never through a shell: the link is
// handed to xdg-open as one argument (posix_spawnp). Anything else is refused and logged.
// Headless runs (tests, offscreen play) record the allowed links instead of opening them.
// OpenFile shows one of our own files with the desktop's opener the same way (an absolute
// path to an existing regular file, handed over as one argument; recorded as "file://"
// plus the path while headless). Any thread.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class UrlOpenResult {
    Opened,
    // Headless: kept in the record, not opened.
    Recorded,
    Refused,
    // The browser launcher could not be started.
    Failed,
};

class UrlOpener {
public:
    static bool IsAllowed(std::string_view url);
    static UrlOpenResult Open(std::string_view url);
    static UrlOpenResult OpenFile(const std::filesystem::path& file);

    static void SetHeadless(bool headless);
    static bool IsHeadless();
    // The links recorded while headless, oldest first; the record is emptied.
    static std::vector<std::string> TakeRecorded();

private:
    static UrlOpenResult Spawn(std::string argument);
};

} // namespace Engine
