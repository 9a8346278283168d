#pragma once
// Reads an installed source file whole, with one read into a buffer of the file's size.
// Any thread.

#include <filesystem>
#include <optional>
#include <string>

namespace Quendle::Tools {

class SourceFile {
public:
    // The file's bytes, or none with `error` naming the file.
    static std::optional<std::string> Read(const std::filesystem::path& path, std::string& error);
};

} // namespace Quendle::Tools
