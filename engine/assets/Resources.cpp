/*
 * Maps a resource name to a file below the authored root, or else the generated one, and reads it
 * whole. Find checks the name, then asks FindUnder for each root that is set; LoadText and
 * LoadBytes pass the result to ReadWhole. The roots are shared state behind one mutex and are
 * copied out, so no lock is held during file access. Set a root before loading, since with neither
 * set every lookup fails.
 */
#include "engine/assets/Resources.h"

#include "engine/core/Console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>

namespace Engine {
namespace {

std::mutex& RootMutex()
{
    static std::mutex mutex;
    return mutex;
}

struct Roots {
    std::filesystem::path authored;
    std::filesystem::path generated;
};

Roots& RootPaths()
{
    static Roots roots;
    return roots;
}

// Compares whole path components, not characters: "/res" contains "/res/a.json" but not
// "/resources/a.json", because "res" and "resources" differ.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& file)
{
    return std::mismatch(root.begin(), root.end(), file.begin(), file.end()).first == root.end();
}

// `refused` separates "found but not allowed", which ends the search, from "not found", which lets
// Find go on to the next root.
struct SearchResult {
    std::optional<std::filesystem::path> file;
    bool refused = false;
};

// The file answering `name` below one root; a match that resolves outside that root is
// refused (logged) and ends the search.
SearchResult FindUnder(const std::filesystem::path& root, std::string_view name)
{
    const std::filesystem::path relative(name);
    const std::filesystem::path folder = root / relative.parent_path();
    const std::filesystem::path leaf = relative.filename();

    std::vector<std::filesystem::path> matches;
    std::error_code error;
    // A folder that is missing or cannot be listed sets `error` and ends the loop without a match,
    // so it counts as "not found" and not as a fault.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::filesystem::path& candidate = it->path();
        // The name may be given with or without its last extension: "ui/menu" matches "menu" and
        // "menu.json" but not "menu.en.json", whose stem is "menu.en".
        const bool sameName = candidate.filename() == leaf
            || (candidate.has_extension() && candidate.stem() == leaf);
        std::error_code typeError;
        // Skips folders, so a directory "menu" next to "menu.json" is no rival.
        if (sameName && it->is_regular_file(typeError)) {
            matches.push_back(candidate);
        }
    }
    if (matches.empty()) {
        return {};
    }
    // Directory order is unspecified; sorting makes the choice repeatable. "menu" comes before
    // "menu.json", and "menu.json" before "menu.png".
    std::sort(matches.begin(), matches.end());
    if (matches.size() > 1) {
        Console::Warning("Resources: several files answer '" + std::string(name) + "'; using '"
            + matches.front().filename().string() + "'");
    }

    error.clear();
    // Both paths have symbolic links resolved before they are compared, so a link below the root
    // that leads elsewhere is judged by its target.
    const std::filesystem::path canonicalRoot = std::filesystem::weakly_canonical(root, error);
    const std::filesystem::path canonicalFile = std::filesystem::weakly_canonical(matches.front(), error);
    if (error || !IsInside(canonicalRoot, canonicalFile)) {
        Console::Warning("Resources: '" + std::string(name) + "' resolves outside the resources root; refused");
        return {std::nullopt, true};
    }
    return {matches.front(), false};
}

// The whole file in one buffer, filled by read(2) straight from the descriptor: one call for
// any file the kernel hands over at once, more only after a short read.
template <typename Buffer>
std::optional<Buffer> ReadWhole(std::string_view name, const std::filesystem::path& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        Console::Warning("Resources: cannot open '" + file.string() + "' for '" + std::string(name) + "': "
            + std::strerror(errno));
        return std::nullopt;
    }
    struct ::stat status {};
    std::optional<Buffer> content;
    // Measured through the open descriptor, so the size belongs to the file being read even if the
    // path is replaced meanwhile.
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        // Sized up front, so bytes appended after this point are not read. An empty file skips the
        // loop and yields an empty buffer, which is a success and not none.
        content.emplace(static_cast<std::size_t>(status.st_size), typename Buffer::value_type{});
        std::size_t filled = 0;
        while (filled < content->size()) {
            const ssize_t got = ::read(descriptor, content->data() + filled, content->size() - filled);
            // A signal interrupted the call before any data arrived; nothing was consumed, so the
            // same read is repeated.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                // Drops the partial content, so a caller gets none and not a truncated file.
                content.reset();
                break;
            }
            if (got == 0) {
                // The file shrank since it was measured.
                content->resize(filled);
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
    }
    if (!content) {
        Console::Warning("Resources: read error in '" + file.string() + "' for '" + std::string(name) + "'");
    }
    ::close(descriptor);
    return content;
}

} // namespace

void Resources::SetRoot(std::filesystem::path root)
{
    std::lock_guard lock(RootMutex());
    RootPaths().authored = std::move(root);
}

std::filesystem::path Resources::Root()
{
    std::lock_guard lock(RootMutex());
    return RootPaths().authored;
}

void Resources::SetGeneratedRoot(std::filesystem::path root)
{
    std::lock_guard lock(RootMutex());
    RootPaths().generated = std::move(root);
}

std::filesystem::path Resources::GeneratedRoot()
{
    std::lock_guard lock(RootMutex());
    return RootPaths().generated;
}

// Accepts relative names with '/' between non-empty segments. ".." is refused anywhere, even
// inside a segment as in "a..b".
bool Resources::IsValidName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        // The cast matters where char is signed: the bytes of UTF-8 letters would be negative
        // there and count as control characters.
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
    }
    std::size_t start = 0;
    // `<=` gives a trailing slash its empty last segment: for "ui/" the second round starts at 3,
    // the size, and fails. For "ui/menu" the start goes 0, 3, 8 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        std::string_view segment = name.substr(start, end - start);
        if (segment.empty() || segment == ".") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> Resources::Find(std::string_view name)
{
    if (!IsValidName(name)) {
        Console::Warning("Resources: refused resource name '" + std::string(name) + "'");
        return std::nullopt;
    }
    const std::filesystem::path authored = Root();
    const std::filesystem::path generated = GeneratedRoot();
    if (authored.empty() && generated.empty()) {
        Console::Warning("Resources: no resources root is set; cannot load '" + std::string(name) + "'");
        return std::nullopt;
    }

    std::string searched;
    // Authored comes first, so an authored file hides a generated one of the same name.
    for (const std::filesystem::path* root : {&authored, &generated}) {
        if (root->empty()) {
            continue;
        }
        SearchResult result = FindUnder(*root, name);
        if (result.refused) {
            return std::nullopt;
        }
        if (result.file) {
            return result.file;
        }
        // Collects the roots tried for the warning, as in "'/a' or '/b'".
        searched += (searched.empty() ? "'" : " or '") + root->string() + "'";
    }
    Console::Warning("Resources: no resource named '" + std::string(name) + "' under " + searched);
    return std::nullopt;
}

std::optional<std::string> Resources::LoadText(std::string_view name)
{
    std::optional<std::filesystem::path> file = Find(name);
    if (!file) {
        return std::nullopt;
    }
    std::optional<std::string> text = ReadWhole<std::string>(name, *file);
    // Drops a UTF-8 byte order mark, so callers that look at the first bytes see the content
    // itself. LoadBytes leaves it in place.
    if (text && text->starts_with("\xEF\xBB\xBF")) {
        text->erase(0, 3);
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Resources::LoadBytes(std::string_view name)
{
    std::optional<std::filesystem::path> file = Find(name);
    if (!file) {
        return std::nullopt;
    }
    return ReadWhole<std::vector<std::uint8_t>>(name, *file);
}

} // namespace Engine
