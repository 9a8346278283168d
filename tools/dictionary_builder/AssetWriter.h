#pragma once
// Writes a built dictionary as the game's "DictionaryAsset" JSON: the engine's asset
// envelope {"type": ..., "fields": {...}} with every entry, word and category as a typed
// element, one entry per line. Progress fields are written at their start values. The
// file is written beside its target and renamed over it, so a failed run never leaves a
// half-written asset. Any thread.

#include "tools/dictionary_builder/DictionaryBuilder.h"

#include <filesystem>
#include <string>

namespace Quendle::Tools {

class AssetWriter {
public:
    static std::string ToJson(const BuiltDictionary& dictionary);
    // False with `error` set when the file cannot be written.
    static bool Write(const std::filesystem::path& file, const std::string& content, std::string& error);
};

} // namespace Quendle::Tools
