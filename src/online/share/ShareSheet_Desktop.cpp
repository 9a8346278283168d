/*
 * Turns a share into two files on disk. Share reads the whole picture into memory, asks
 * ShareFolder for the target, finds a base name free for both extensions, writes picture and text
 * through WriteAtomically, and only then records their paths and opens the picture. ShareFolder
 * leans on PicturesFolder, which looks at the environment first and the user-dirs file second.
 * WriteAtomically keeps no state and can be used for files outside the share folder too.
 */
#include "online/share/ShareSheet_Desktop.h"

#include "engine/core/Console.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/UrlOpener.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr std::string_view c_log = "Share: ";

// An unset variable and one set to nothing both come back empty, so callers need a single test.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// "$HOME/Pictures" and "/abs/path" forms of user-dirs.dirs; anything else is not used.
std::optional<std::filesystem::path> Expand(std::string value)
{
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    const std::string home = Environment("HOME");
    if (value.starts_with("$HOME")) {
        if (home.empty())
            return std::nullopt;
        // Five is the length of "$HOME": with HOME set to "/home/me", "$HOME/Pictures" becomes
        // "/home/me/Pictures".
        value = home + value.substr(5);
    }
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return std::nullopt;
    // A pictures folder set to the home folder itself means "none".
    if (!home.empty() && path.lexically_normal() == std::filesystem::path(home).lexically_normal())
        return std::nullopt;
    return path;
}

std::string UtcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    // The format gives 15 characters for a four-digit year, so 32 bytes hold it and the
    // terminator.
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::optional<std::filesystem::path> ShareSheet_Desktop::PicturesFolder()
{
    std::optional<std::filesystem::path> folder;
    // A set variable settles the matter: when Expand rejects its value, the file is not consulted.
    if (std::string set = Environment("XDG_PICTURES_DIR"); !set.empty()) {
        folder = Expand(set);
    } else {
        std::string config = Environment("XDG_CONFIG_HOME");
        if (config.empty() || !std::filesystem::path(config).is_absolute()) {
            const std::string home = Environment("HOME");
            config = home.empty() ? std::string() : home + "/.config";
        }
        // With neither a configuration folder nor a home the path is empty, the open fails and the
        // loop does not run.
        std::ifstream dirs(config.empty() ? std::filesystem::path() : std::filesystem::path(config) / "user-dirs.dirs");
        std::string line;
        while (dirs && std::getline(dirs, line)) {
            // There is no early exit, so the last matching line counts, even when Expand rejects
            // it. The prefix is 17 characters long.
            if (line.starts_with("XDG_PICTURES_DIR="))
                folder = Expand(line.substr(17));
        }
    }
    std::error_code error;
    if (folder && std::filesystem::is_directory(*folder, error))
        return folder;
    return std::nullopt;
}

std::filesystem::path ShareSheet_Desktop::ShareFolder()
{
    // A run on a data folder of its own (--data-dir, tests) keeps its shares with it.
    const bool ownDataFolder = Engine::DataFolder::Path() != Engine::DataFolder::DefaultPath();
    if (const auto pictures = ownDataFolder ? std::nullopt : PicturesFolder())
        return *pictures / "Zindle";
    return Engine::DataFolder::Path() / "share";
}

bool ShareSheet_Desktop::WriteAtomically(const std::filesystem::path& file, std::string_view bytes)
{
    const std::filesystem::path temporary = file.string() + ".tmp";
    // O_TRUNC clears a temporary file left by an interrupted run, and O_NOFOLLOW makes the open
    // fail when that name is a symbolic link.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    // A write may take fewer bytes than asked, so each round goes on from `written`. Empty input
    // skips the loop and gives an empty file.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    // The data is flushed before the rename, so the final name does not come to stand for
    // unwritten content after a crash. The close runs even when the flush failed, which keeps the
    // descriptor from leaking.
    const bool synced = ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool ShareSheet_Desktop::Share(const std::filesystem::path& picture, std::string_view, std::string_view text)
{
    std::string bytes;
    {
        std::ifstream in(picture, std::ios::binary);
        if (!in) {
            Engine::Console::Error(std::string(c_log) + "the share picture cannot be read");
            return false;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::filesystem::path folder = ShareFolder();
    std::error_code error;
    const bool made = std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) {
        Engine::Console::Error(std::string(c_log) + "cannot make the share folder " + folder.string());
        return false;
    }
    // Only a folder made by this call gets the owner-only mode; one that was there before keeps
    // its own.
    if (made)
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);

    const std::string stamp = "Zindle-" + UtcStamp();
    std::string name = stamp;
    // Both names must be free, so the pair keeps one stem: a lone ".txt" already there moves the
    // picture to "-2" too.
    for (int n = 2; Exists(folder / (name + ".png")) || Exists(folder / (name + ".txt")); ++n)
        name = stamp + "-" + std::to_string(n);
    const std::filesystem::path image = folder / (name + ".png");
    const std::filesystem::path note = folder / (name + ".txt");
    if (!WriteAtomically(image, bytes) || !WriteAtomically(note, std::string(text) + "\n")) {
        Engine::Console::Error(std::string(c_log) + "cannot write the share into " + folder.string());
        return false;
    }
    m_lastPicture = image;
    m_lastText = note;
    Engine::Console::Info(std::string(c_log) + "wrote " + image.string() + " and its text");

    const bool display = !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
    if (display && !Engine::UrlOpener::IsHeadless())
        Engine::UrlOpener::OpenFile(image);
    return true;
}
