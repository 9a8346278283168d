#pragma once
// Packaged resources by name.
//
// A resource name such as "Data/strings_english" or "ProjectConfig" names one file below
// the resources root, whatever its extension ("ProjectConfig.json" answers "ProjectConfig").
// Names are slash-separated and relative: a name that is empty, absolute, holds a
// backslash, a control character, "..", an empty or "." segment is refused, and so is a
// file that resolves outside the root (a symbolic link pointing away). Refusals and missing
// resources are logged as warnings and answer none.
//
// Two roots are searched: the authored root (the packaged assets) first, then the generated
// root (assets made at build time, such as the dictionaries). A name the authored root
// answers never reaches the generated root. The roots are set once at start-up (tests point
// them at their own folders); an unset root is skipped, and with neither set nothing is
// found. Any thread.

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
    static void SetGeneratedRoot(std::filesystem::path root);
    static std::filesystem::path GeneratedRoot();

    // True when `name` has the shape of a resource name (see above); logs nothing.
    static bool IsValidName(std::string_view name);

    // The file that answers `name`, or none (logged) when the name is refused or nothing
    // matches under either root. When several files under one root share the name with
    // different extensions, the first in file-name order wins and the ambiguity is logged.
    static std::optional<std::filesystem::path> Find(std::string_view name);

    // Files are read whole into one buffer of their size, with one read call.
    // The whole file as text (a leading UTF-8 byte-order mark removed), or none.
    static std::optional<std::string> LoadText(std::string_view name);
    // The whole file as bytes, or none.
    static std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view name);
};

} // namespace Engine
