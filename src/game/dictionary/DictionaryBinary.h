#pragma once
// Reads and writes the compact binary form of a DictionaryAsset (layout in
// DictionaryBinaryFormat.h), the form the game ships: the whole file is checked (magic,
// version, checksum, section sizes, every text's offset and length, UTF-8, every count and
// enumeration) before it is trusted, and the entries are then filled straight from the
// fixed-size records. A file that fails any check answers none with a reason; nothing
// throws. RegisterAssetTypes (DictionaryAsset) hands Decode to the asset loader, so a
// resource in this form loads by name like any other asset. Any thread.

#include "game/dictionary/DictionaryData.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class DictionaryBinary {
public:
    // The asset the bytes hold, or null with `error` saying what is wrong.
    static std::shared_ptr<DictionaryAsset> Decode(std::span<const std::uint8_t> bytes, std::string& error);
    // Decode for the asset loader: a fault is logged as a warning naming `place`.
    static std::shared_ptr<Engine::DataAsset> DecodeAsset(std::span<const std::uint8_t> bytes, std::string_view place);
    // The binary form of `asset`; empty word slots are skipped.
    static std::vector<std::uint8_t> Encode(const DictionaryAsset& asset);
};
