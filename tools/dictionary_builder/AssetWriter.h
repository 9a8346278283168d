#pragma once
// Writes a built dictionary in the game's two forms of a "DictionaryAsset": the compact
// binary form the game ships and loads (DictionaryBinaryFormat.h), and JSON for review (the
// engine's asset envelope {"type": ..., "fields": {...}} with every entry, word and category
// as a typed element, one entry per line). Both hold the same values; progress fields are
// written at their start values. A file is written beside its target and renamed over it, so
// a failed run never leaves a half-written asset. Any thread.

#include "tools/dictionary_builder/DictionaryBuilder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Tools {

class AssetWriter {
public:
    static std::string ToJson(const BuiltDictionary& dictionary);
    static std::vector<std::uint8_t> ToBinary(const BuiltDictionary& dictionary);
    // False with `error` set when the file cannot be written.
    static bool Write(const std::filesystem::path& file, std::string_view content, std::string& error);
};

} // namespace Quendle::Tools
