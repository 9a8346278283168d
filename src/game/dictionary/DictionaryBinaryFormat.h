#pragma once
// The compact binary form of a dictionary asset: its layout, and the writer that makes it.
// The build-time dictionary builder and the game's own encoder both write through this
// writer, and DictionaryBinary reads it, so the layout lives here only.
//
// Every number is little-endian. The file is five sections, back to back:
//   header (32 bytes)
//      0  magic      "\x89ZDICT\r\n" (the high byte and line ends make a text transfer or a
//                    JSON reader fail at once)
//      8  u32 version        c_version
//     12  u32 checksum       CRC-32 (zlib) of every byte from offset 16 to the end
//     16  u32 entry count    20  u32 word count    24  u32 category count    28  u32 pool size
//   entries   (20 bytes each): letters text, i32 difficulty, i32 fail_count, u32 word count
//   words     (68 bytes each): letters text, i32 difficulty, i32 rarity, u8 classification,
//             u8 language, u8 definition_viewed, u8 zero, i32 spell_count, u32 category count,
//             then translation, definition_en, example_en, definition_es, example_es texts
//   categories (8 bytes each): one text
//   pool      the UTF-8 bytes of every text (equal texts stored once)
// A text is (u32 offset into the pool, u32 length in bytes). Entries take their words from
// the word section in order, and words their categories from the category section in order;
// the counts add up exactly. Header-only so the builder needs no game library; any thread.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace DictionaryBinaryFormat {

constexpr std::array<std::uint8_t, 8> c_magic = {0x89, 'Z', 'D', 'I', 'C', 'T', '\r', '\n'};
constexpr std::uint32_t c_version = 1;
constexpr std::size_t c_headerSize = 32;
constexpr std::size_t c_checksumOffset = 12;
constexpr std::size_t c_checksummedFrom = 16;
constexpr std::size_t c_textSize = 8;
constexpr std::size_t c_entrySize = c_textSize + 12;
constexpr std::size_t c_wordSize = c_textSize + 20 + 5 * c_textSize;
constexpr std::size_t c_categorySize = c_textSize;

inline std::uint32_t Checksum(const std::uint8_t* data, std::size_t size)
{
    // zlib takes the length as a 32-bit count; our files stay far below that, but feed it in
    // pieces so the function is right for any size.
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt piece = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, data, piece);
        data += piece;
        size -= piece;
    }
    return static_cast<std::uint32_t>(crc);
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

inline void PutI32(std::vector<std::uint8_t>& out, std::int32_t value)
{
    PutU32(out, static_cast<std::uint32_t>(value));
}

inline void SetU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The fields of one word as the writer takes them.
struct WordFields {
    std::string_view letters;
    std::int32_t difficulty = 0;
    std::int32_t rarity = 0;
    std::uint8_t classification = 0;
    std::uint8_t language = 0;
    bool definition_viewed = false;
    std::int32_t spell_count = 0;
    std::vector<std::string_view> categories;
    std::string_view translation;
    std::string_view definition_en;
    std::string_view example_en;
    std::string_view definition_es;
    std::string_view example_es;
};

// Collects entries, each followed by its words, and lays out the file. The same calls give
// the same bytes. Texts must be valid UTF-8 for the reader to accept the file. Not copyable.
class Writer {
public:
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Starts an entry; the next `wordCount` AddWord calls are its words.
    void AddEntry(std::string_view letters, std::int32_t difficulty, std::int32_t fail_count, std::uint32_t wordCount)
    {
        PutText(m_entries, letters);
        PutI32(m_entries, difficulty);
        PutI32(m_entries, fail_count);
        PutU32(m_entries, wordCount);
        ++m_entryCount;
    }

    void AddWord(const WordFields& word)
    {
        PutText(m_words, word.letters);
        PutI32(m_words, word.difficulty);
        PutI32(m_words, word.rarity);
        m_words.push_back(word.classification);
        m_words.push_back(word.language);
        m_words.push_back(word.definition_viewed ? 1 : 0);
        m_words.push_back(0);
        PutI32(m_words, word.spell_count);
        PutU32(m_words, static_cast<std::uint32_t>(word.categories.size()));
        for (std::string_view text : {word.translation, word.definition_en, word.example_en, word.definition_es,
                                      word.example_es}) {
            PutText(m_words, text);
        }
        for (std::string_view category : word.categories) {
            PutText(m_categories, category);
            ++m_categoryCount;
        }
        ++m_wordCount;
    }

    std::vector<std::uint8_t> Finish() const
    {
        std::vector<std::uint8_t> out(c_magic.begin(), c_magic.end());
        out.reserve(c_headerSize + m_entries.size() + m_words.size() + m_categories.size() + m_pool.size());
        PutU32(out, c_version);
        PutU32(out, 0);
        PutU32(out, m_entryCount);
        PutU32(out, m_wordCount);
        PutU32(out, m_categoryCount);
        PutU32(out, static_cast<std::uint32_t>(m_pool.size()));
        out.insert(out.end(), m_entries.begin(), m_entries.end());
        out.insert(out.end(), m_words.begin(), m_words.end());
        out.insert(out.end(), m_categories.begin(), m_categories.end());
        out.insert(out.end(), m_pool.begin(), m_pool.end());
        SetU32(out, c_checksumOffset, Checksum(out.data() + c_checksummedFrom, out.size() - c_checksummedFrom));
        return out;
    }

private:
    void PutText(std::vector<std::uint8_t>& out, std::string_view text)
    {
        auto [slot, added] = m_offsets.try_emplace(std::string(text), static_cast<std::uint32_t>(m_pool.size()));
        if (added) {
            m_pool.insert(m_pool.end(), text.begin(), text.end());
        }
        PutU32(out, slot->second);
        PutU32(out, static_cast<std::uint32_t>(text.size()));
    }

    std::vector<std::uint8_t> m_entries;
    std::vector<std::uint8_t> m_words;
    std::vector<std::uint8_t> m_categories;
    std::vector<std::uint8_t> m_pool;
    std::unordered_map<std::string, std::uint32_t> m_offsets;
    std::uint32_t m_entryCount = 0;
    std::uint32_t m_wordCount = 0;
    std::uint32_t m_categoryCount = 0;
};

} // namespace DictionaryBinaryFormat
