#pragma once
// Reads an installed dictd dictionary (a ".index" file and its dictzip ".dict.dz" body,
// which is gzip and is inflated whole with zlib) into headwords and their translations.
// An entry's body is its headword line (headword and pronunciation) followed by one line
// per sense, "1. a, b" or "a, b"; the translations are those comma-separated items, in
// order. Loading fails with a message on a missing or damaged file; malformed index
// lines are skipped. Read-only once loaded; any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quendle::Tools {

class FreeDict {
public:
    struct Entry {
        std::string headword;
        std::vector<std::string> translations;
    };

    // `stem` is the path without its ".index" / ".dict.dz" ending.
    static std::optional<FreeDict> Load(const std::filesystem::path& stem, std::string& error);

    // The translations of the first entry for `headword`, or none.
    const std::vector<std::string>* Translations(std::string_view headword) const;
    // Every entry in index order.
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_first;
};

} // namespace Quendle::Tools
