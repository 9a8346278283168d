#pragma once
// Packaged resources by name.
//
// A resource name such as "Data/strings_english" or "ProjectConfig" names one file below
// the resources root, whatever its extension ("ProjectConfig.json" answers "ProjectConfig").
// Names are slash-separated and relative: a name that is empty, absolute, holds a
// backslash, a control character, "..", an empty or "." segment is refused, and so is a
// file that resolves outside the root (a symbolic link pointing away). Refusals and missing
// resources are logged as warnings and answer none. The root is set once at start-up (tests
// point it at their own folder); until then nothing is found. Any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Resources {
public:
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();

    // True when `name` has the shape of a resource name (see above); logs nothing.
    static bool IsValidName(std::string_view name);

    // The file that answers `name`, or none (logged) when the name is refused or nothing
    // matches. When several files share the name with different extensions, the first in
    // file-name order wins and the ambiguity is logged.
    static std::optional<std::filesystem::path> Find(std::string_view name);

    // The whole file as text (a leading UTF-8 byte-order mark removed), or none.
    static std::optional<std::string> LoadText(std::string_view name);
    // The whole file as bytes, or none.
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);
};

} // namespace Engine
