// Reads arbitrary bytes as a binary dictionary. Nothing may crash, hang or allocate without
// bound; a refusal always says why, and what decodes must encode to a file that decodes and
// encodes to the same bytes again. Most inputs get their checksum made right first, so the
// search reaches the structural checks behind it.

#include "game/dictionary/DictionaryBinary.h"
#include "game/dictionary/DictionaryBinaryFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Format = DictionaryBinaryFormat;
    if (size == 0) {
        return 0;
    }
    // The first byte chooses: odd keeps the input exactly as it is.
    const bool reseal = (data[0] & 1) == 0;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    if (reseal && bytes.size() >= Format::c_headerSize) {
        Format::SetU32(bytes, Format::c_checksumOffset,
                       Format::Checksum(bytes.data() + Format::c_checksummedFrom, bytes.size() - Format::c_checksummedFrom));
    }
    std::string error;
    const std::shared_ptr<DictionaryAsset> asset = DictionaryBinary::Decode(bytes, error);
    if (!asset) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    // Equal texts are stored once, so a hand-made file may be laid out differently; its
    // own re-encoding must come back exactly.
    const std::vector<std::uint8_t> encoded = DictionaryBinary::Encode(*asset);
    std::string again;
    const std::shared_ptr<DictionaryAsset> decoded = DictionaryBinary::Decode(encoded, again);
    if (!decoded || DictionaryBinary::Encode(*decoded) != encoded) {
        std::abort();
    }
    return 0;
}
