#pragma once
// The dictionary's own word data, kept beside the installed sources: words the game needs
// that the sources lack (with definitions written for this game), the words left out of
// both dictionaries because they are slurs or too offensive to ship, and the fixed names
// the game looks for. Header-only constants; the builder and the data test share them.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace Quendle::Tools::OwnWords {

struct OwnWord {
    std::string_view word;        // lower case
    std::string_view definition;  // English
    std::string_view example;     // English
    std::string_view category;
    std::string_view translation; // lower case, Spanish
};

// Words the game needs that no installed source defines: the English lists hold no real
// word starting with X (only numerals), which the initial-letter achievement needs, and
// WordNet leaves out "your", which the scripted debug round deals.
inline constexpr OwnWord c_englishAdditions[] = {
    {"xray", "a picture of the inside of something, such as bones in the body, made with rays that pass through it",
     "the doctor held the xray up to the light", "artifact", "radiografía"},
    {"your", "belonging to or having to do with the person or people being spoken to",
     "is this your coat?", "relation", "tu"},
};

struct OwnTranslation {
    std::string_view word;        // lower case, Spanish
    std::string_view translation; // lower case, English
};

// Neither installed dictionary translates the Spanish tutorial word.
inline constexpr OwnTranslation c_spanishTranslations[] = {
    {"hola", "hello"},
};

// The category of the secret words (those the sources mark as vulgar or slang).
inline constexpr std::string_view c_secretCategory = "secret";

// The tutorial looks these up, and each must come first in its entry.
inline constexpr std::string_view c_firstEnglishWord = "play";
inline constexpr std::string_view c_firstSpanishWord = "hola";

// 64-bit FNV-1a of a lower-case UTF-8 word.
constexpr std::uint64_t WordDigest(std::string_view word)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (char c : word) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Slurs and words too offensive to ship, in either language, left out entirely. They are
// kept as digests (WordDigest of the lower-case word, sorted) so this source does not
// spell them out.
inline constexpr std::uint64_t c_excludedWordDigests[] = {
    0x03632e0deb843dceull, 0x091a17bab4d8092aull, 0x0bc610911959ab62ull,
    0x3da81967075841beull, 0x402d11cc7e6f8c70ull, 0x417bf1de2910922bull,
    0x4c6d7290acc036bfull, 0x5937637278a5075cull, 0x6c74fc0e27583233ull,
    0x6c750a0e275849fdull, 0x6d9ef21fd1da4113ull, 0x705ff5f6366e5206ull,
    0x751c24ef5fd23b69ull, 0x787009d76e66ad99ull, 0x858e576730cea704ull,
    0x8b99a31909551a52ull, 0x8b99ab19095527eaull, 0x8c22fb0da88b2181ull,
    0x9ce4d5720e9c8f65ull, 0xc9f2c9675749c0eeull, 0xda21f7a2a76970b1ull,
    0xef315f7916a3110aull, 0xef8b99d72158c429ull,
};

constexpr bool IsExcluded(std::string_view lowerCaseWord)
{
    return std::binary_search(std::begin(c_excludedWordDigests), std::end(c_excludedWordDigests),
                              WordDigest(lowerCaseWord));
}

static_assert(std::is_sorted(std::begin(c_excludedWordDigests), std::end(c_excludedWordDigests)));

} // namespace Quendle::Tools::OwnWords
