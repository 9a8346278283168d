/*
 * Loads a file's bytes in one step and treats an unknown size or a short read as failure, so
 * callers get the whole file or nothing.
 */
#include "tools/dictionary_builder/SourceFile.h"

#include <fstream>
#include <system_error>

namespace Quendle::Tools {

std::optional<std::string> SourceFile::Read(const std::filesystem::path& path, std::string& error)
{
    // Binary mode leaves line ends untouched, so the count read can match file_size below.
    std::ifstream in(path, std::ios::binary);
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(path, code);
    if (!in || code) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::string content(static_cast<std::size_t>(size), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return content;
}

} // namespace Quendle::Tools
