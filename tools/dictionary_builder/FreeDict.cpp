/*
 * Turns a dictd index and its compressed body into entries that can be looked up by headword. Load
 * reads the index as text and inflates the body into memory, then follows each index line's offset
 * and length to a slice of that body. AppendTranslations splits the slice's lines into the entry's
 * translations. Entries stay in a vector in index order, and m_first maps a headword to a position
 * there, which stays valid while the vector grows.
 */
#include "tools/dictionary_builder/FreeDict.h"

#include "tools/dictionary_builder/SourceFile.h"
#include "tools/dictionary_builder/Text.h"

#include <zlib.h>

#include <cstdint>
#include <memory>

namespace Quendle::Tools {
namespace {

// dictd writes offsets and lengths as big-endian base-64 numbers.
std::optional<std::uint64_t> DecodeNumber(std::string_view digits)
{
    static constexpr std::string_view c_alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Eight digits of 6 bits make at most 48 bits, so the value below cannot overflow. "Bk" gives
    // 1 * 64 + 36 = 100.
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char digit : digits) {
        const std::size_t at = c_alphabet.find(digit);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        value = value * 64 + at;
    }
    return value;
}

// Returns the whole body because index offsets count inflated bytes, not positions in the
// compressed file.
std::optional<std::string> Inflate(const std::filesystem::path& path, std::string& error)
{
    // The deleter closes the file on every return. The text from gzerror belongs to this handle,
    // so it is copied into `error` before that happens.
    const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
    if (!file) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    std::string content;
    char buffer[1 << 16];
    for (;;) {
        const int read = gzread(file.get(), buffer, sizeof buffer);
        if (read < 0) {
            int code = 0;
            error = "cannot inflate " + path.string() + ": " + gzerror(file.get(), &code);
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(read));
    }
    // A file cut short ends without an error from gzread; zlib notes it instead. A file that
    // is not gzip at all would be passed through as it is.
    int code = Z_OK;
    const char* message = gzerror(file.get(), &code);
    if (code != Z_OK) {
        error = "cannot inflate " + path.string() + ": " + message;
        return std::nullopt;
    }
    if (gzdirect(file.get()) != 0) {
        error = path.string() + " is not compressed with gzip";
        return std::nullopt;
    }
    return content;
}

// "1. jugar, tocar" gives "jugar" and "tocar".
void AppendTranslations(std::string_view line, std::vector<std::string>& out)
{
    std::size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
        ++digits;
    }
    // Only digits followed by ". " are a sense number: "12. a" loses 4 characters, while "24
    // horas" keeps its number as part of the translation.
    if (digits > 0 && line.substr(digits).starts_with(". ")) {
        line.remove_prefix(digits + 2);
    }
    std::size_t start = 0;
    // A line ending in a comma leaves `start` equal to the size, which gives one last empty item
    // that is dropped. After the final item `start` is size + 1, and that ends the loop.
    while (start <= line.size()) {
        std::size_t end = line.find(',', start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        const std::string_view item = Text::Trim(line.substr(start, end - start));
        if (!item.empty()) {
            out.emplace_back(item);
        }
        start = end + 1;
    }
}

} // namespace

std::optional<FreeDict> FreeDict::Load(const std::filesystem::path& stem, std::string& error)
{
    // The endings are appended to the string, so a dot within the stem's own name is kept.
    const std::filesystem::path indexPath = stem.string() + ".index";
    const std::optional<std::string> indexText = SourceFile::Read(indexPath, error);
    if (!indexText) {
        return std::nullopt;
    }
    const std::string& index = *indexText;
    const std::optional<std::string> body = Inflate(stem.string() + ".dict.dz", error);
    if (!body) {
        return std::nullopt;
    }

    FreeDict dictionary;
    std::size_t start = 0;
    while (start < index.size()) {
        std::size_t end = index.find('\n', start);
        if (end == std::string::npos) {
            end = index.size();
        }
        const std::string_view line = std::string_view(index).substr(start, end - start);
        start = end + 1;

        const std::size_t tab1 = line.find('\t');
        // Without a first tab, tab2 takes over its npos, so the single test below rejects every
        // line with fewer than two tabs. Headwords starting with "00database" hold data about the
        // dictionary itself, not words.
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos || line.starts_with("00database")) {
            continue;
        }
        const std::optional<std::uint64_t> offset = DecodeNumber(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const std::optional<std::uint64_t> length = DecodeNumber(line.substr(tab2 + 1));
        // The offset is tested first because the subtraction is unsigned and would wrap for an
        // offset beyond the body. With a body of 1000 bytes, offset 990 and length 20, 20 > 10 and
        // the line is skipped.
        if (!offset || !length || *offset > body->size() || *length > body->size() - *offset) {
            continue;
        }
        const std::string_view text = std::string_view(*body).substr(*offset, *length);

        Entry entry;
        entry.headword = Text::ToUtf8(line.substr(0, tab1));
        // Starting at the first newline passes over the headword line. `lineStart` always sits on
        // the newline before the line to read, hence the + 1 below. A body of one line still gives
        // an entry, with no translations.
        std::size_t lineStart = text.find('\n');
        while (lineStart != std::string_view::npos && lineStart < text.size()) {
            std::size_t lineEnd = text.find('\n', lineStart + 1);
            if (lineEnd == std::string_view::npos) {
                lineEnd = text.size();
            }
            AppendTranslations(Text::ToUtf8(text.substr(lineStart + 1, lineEnd - lineStart - 1)), entry.translations);
            lineStart = lineEnd;
        }
        // try_emplace keeps the first entry of a repeated headword; later ones are reachable only
        // through Entries(). It must run before the push_back, while the size is still this
        // entry's index and the headword has not been moved away.
        dictionary.m_first.try_emplace(entry.headword, dictionary.m_entries.size());
        dictionary.m_entries.push_back(std::move(entry));
    }
    if (dictionary.m_entries.empty()) {
        error = "no entries in " + indexPath.string();
        return std::nullopt;
    }
    return dictionary;
}

// The match is exact, including case. An unknown headword gives nullptr, but a known one may give
// an empty list, so callers need to handle both. The pointer refers into m_entries and must not
// outlive it.
const std::vector<std::string>* FreeDict::Translations(std::string_view headword) const
{
    auto it = m_first.find(std::string(headword));
    return it == m_first.end() ? nullptr : &m_entries[it->second].translations;
}

} // namespace Quendle::Tools
