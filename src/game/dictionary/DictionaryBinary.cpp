/*
 * Turns dictionary bytes into a DictionaryAsset and back. Decode works from the outside in:
 * header, checksum and section sizes first, then the pool's UTF-8, then one pass over the entries
 * in which two running cursors, one over words and one over categories, hand each record its
 * share. Later reads lean on the earlier checks, so their order matters. Encode walks the same
 * structure and leaves the layout to the format's writer.
 */
#include "game/dictionary/DictionaryBinary.h"

#include "engine/core/Console.h"
#include "game/dictionary/DictionaryBinaryFormat.h"

#include <simdjson.h>

#include <algorithm>

namespace {

namespace Format = DictionaryBinaryFormat;
using SingleWord = DictionaryModel::SingleWord;
using DictionaryEntry = DictionaryModel::DictionaryEntry;
using WordClassification = DictionaryModel::WordClassification;

// Built byte by byte, so it needs no alignment and does not depend on the host's byte order: 01 02
// 00 00 gives 513. Four bytes must be readable at `at`.
std::uint32_t U32At(const std::uint8_t* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::int32_t I32At(const std::uint8_t* at)
{
    return static_cast<std::int32_t>(U32At(at));
}

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 masks to 0x80, while 'A' (0x41) masks to
// 0x40 and starts a character.
bool IsContinuationByte(std::uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// Reads the records of a file whose header and sizes have been checked. Every text reference
// is checked against the pool as it is read.
class RecordReader {
public:
    RecordReader(std::span<const std::uint8_t> pool, std::string& error) : m_pool(pool), m_error(error) {}

    bool Text(const std::uint8_t* at, std::string& out, const char* what)
    {
        const std::uint32_t offset = U32At(at);
        const std::uint32_t length = U32At(at + 4);
        // Subtracting after the offset test avoids the 32-bit wrap that offset + length could
        // suffer. With a pool of 100 bytes, offset 90 accepts length 10 and refuses 11.
        if (offset > m_pool.size() || length > m_pool.size() - offset) {
            m_error = std::string("a ") + what + " text lies outside the text pool";
            return false;
        }
        // The pool is valid UTF-8 as a whole; a text that starts or ends inside a character
        // would not be.
        if (length > 0 && (IsContinuationByte(m_pool[offset]) ||
                           (offset + length < m_pool.size() && IsContinuationByte(m_pool[offset + length])))) {
            m_error = std::string("a ") + what + " text cuts a character in two";
            return false;
        }
        out.assign(reinterpret_cast<const char*>(m_pool.data()) + offset, length);
        return true;
    }

private:
    std::span<const std::uint8_t> m_pool;
    std::string& m_error;
};

// Fills one word from its fixed-size record. `categories` is a cursor shared by all words: it
// moves past the ones this word takes, so the next word's begin there. Words must therefore be
// read in file order.
bool ReadWord(RecordReader& reader, const std::uint8_t* record, const std::uint8_t*& categories,
              const std::uint8_t* categoriesEnd, SingleWord& word, std::string& error)
{
    if (!reader.Text(record, word.letters, "word")) {
        return false;
    }
    word.difficulty = I32At(record + 8);
    word.rarity = I32At(record + 12);
    const std::uint8_t classification = record[16];
    const std::uint8_t language = record[17];
    const std::uint8_t viewed = record[18];
    if (classification > static_cast<std::uint8_t>(WordClassification::Excluded)) {
        error = "a word's classification is not 0 to 3";
        return false;
    }
    if (language > static_cast<std::uint8_t>(ProfileManager::PuzzleLanguages::Both)) {
        error = "a word's language is not 0 to 3";
        return false;
    }
    // Byte 19 is padding that the writer sets to zero; a nonzero value is refused along with a
    // viewed flag above 1.
    if (viewed > 1 || record[19] != 0) {
        error = "a word's flags are not 0 or 1";
        return false;
    }
    word.classification = static_cast<WordClassification>(classification);
    word.language = static_cast<ProfileManager::PuzzleLanguages>(language);
    word.definition_viewed = viewed == 1;
    word.spell_count = I32At(record + 20);
    const std::uint32_t categoryCount = U32At(record + 24);
    // Dividing the bytes left, rather than multiplying the count, cannot overflow, and it bounds
    // the resize below: 24 bytes left allow at most 3 categories.
    if (categoryCount > static_cast<std::size_t>(categoriesEnd - categories) / Format::c_categorySize) {
        error = "the words name more categories than the file holds";
        return false;
    }
    word.categories.resize(categoryCount);
    for (std::string& category : word.categories) {
        if (!reader.Text(categories, category, "category")) {
            return false;
        }
        categories += Format::c_categorySize;
    }
    // The five remaining texts start at byte 28, and the list below must keep the order in which
    // Writer::AddWord puts them. They end at 28 + 5 * 8 = 68, the record size.
    const std::uint8_t* texts = record + 28;
    for (std::string* text : {&word.translation, &word.definition_en, &word.example_en, &word.definition_es,
                              &word.example_es}) {
        if (!reader.Text(texts, *text, "word")) {
            return false;
        }
        texts += Format::c_textSize;
    }
    return true;
}

} // namespace

std::shared_ptr<DictionaryAsset> DictionaryBinary::Decode(std::span<const std::uint8_t> bytes, std::string& error)
{
    // The fixed-offset header reads below, and the subtraction in the checksum call, rely on this
    // length.
    if (bytes.size() < Format::c_headerSize) {
        error = "is shorter than a dictionary header";
        return nullptr;
    }
    if (!std::equal(Format::c_magic.begin(), Format::c_magic.end(), bytes.begin())) {
        error = "is not a binary dictionary";
        return nullptr;
    }
    const std::uint8_t* data = bytes.data();
    const std::uint32_t version = U32At(data + 8);
    // Tested before the checksum, so a file of another version is reported as such even if its
    // checksum is laid out differently.
    if (version != Format::c_version) {
        error = "is of dictionary format version " + std::to_string(version) + "; this build reads version " +
                std::to_string(Format::c_version);
        return nullptr;
    }
    if (U32At(data + Format::c_checksumOffset) !=
        Format::Checksum(data + Format::c_checksummedFrom, bytes.size() - Format::c_checksummedFrom)) {
        error = "fails its checksum (damaged or cut short)";
        return nullptr;
    }
    // Widened to 64 bits so the sum below cannot wrap: even counts near 4 billion, times at most
    // 68 bytes each, stay far under the limit. The exact match then guarantees that the section
    // pointers lie within the buffer.
    const std::uint64_t entryCount = U32At(data + 16);
    const std::uint64_t wordCount = U32At(data + 20);
    const std::uint64_t categoryCount = U32At(data + 24);
    const std::uint64_t poolSize = U32At(data + 28);
    const std::uint64_t expected = Format::c_headerSize + entryCount * Format::c_entrySize +
                                   wordCount * Format::c_wordSize + categoryCount * Format::c_categorySize + poolSize;
    if (expected != bytes.size()) {
        error = "has sections that do not add up to its size";
        return nullptr;
    }
    const std::uint8_t* entries = data + Format::c_headerSize;
    const std::uint8_t* words = entries + entryCount * Format::c_entrySize;
    const std::uint8_t* categories = words + wordCount * Format::c_wordSize;
    const std::uint8_t* pool = categories + categoryCount * Format::c_categorySize;
    const std::uint8_t* categoriesEnd = pool;
    // One check of the whole pool lets RecordReader::Text look only at the two ends of each text.
    if (!simdjson::validate_utf8(reinterpret_cast<const char*>(pool), static_cast<std::size_t>(poolSize))) {
        error = "holds text that is not UTF-8";
        return nullptr;
    }

    RecordReader reader(std::span<const std::uint8_t>(pool, static_cast<std::size_t>(poolSize)), error);
    // Two blocks hold every entry and every word; each shared pointer handed out shares its
    // block's ownership, so the asset frees them together. The counts are bounded by the
    // file's size, checked above.
    auto entryBlock = std::make_shared<std::vector<DictionaryEntry>>(static_cast<std::size_t>(entryCount));
    auto wordBlock = std::make_shared<std::vector<SingleWord>>(static_cast<std::size_t>(wordCount));
    auto asset = std::make_shared<DictionaryAsset>();
    asset->Entries.reserve(static_cast<std::size_t>(entryCount));
    std::uint64_t wordsTaken = 0;
    for (std::uint64_t e = 0; e < entryCount; ++e) {
        const std::uint8_t* record = entries + e * Format::c_entrySize;
        // The blocks are sized up front and never grow, so element addresses taken in this loop
        // stay valid.
        DictionaryEntry& entry = (*entryBlock)[static_cast<std::size_t>(e)];
        if (!reader.Text(record, entry.letters, "letter set")) {
            return nullptr;
        }
        entry.difficulty = I32At(record + 8);
        entry.fail_count = I32At(record + 12);
        const std::uint32_t entryWords = U32At(record + 16);
        // wordsTaken never exceeds wordCount, so the subtraction cannot go below zero. With 10
        // words and 7 taken, an entry may claim at most 3.
        if (entryWords > wordCount - wordsTaken) {
            error = "has entries with more words than the file holds";
            return nullptr;
        }
        entry.words.reserve(entryWords);
        for (std::uint32_t w = 0; w < entryWords; ++w) {
            const auto index = static_cast<std::size_t>(wordsTaken + w);
            SingleWord& word = (*wordBlock)[index];
            if (!ReadWord(reader, words + index * Format::c_wordSize, categories, categoriesEnd, word, error)) {
                return nullptr;
            }
            // An aliasing pointer: it points at one word but owns the whole block, so a single
            // word held elsewhere keeps every word of the file in memory.
            entry.words.emplace_back(wordBlock, &word);
        }
        wordsTaken += entryWords;
        asset->Entries.emplace_back(entryBlock, &entry);
    }
    // The size check proves that the sections fit, not that they are used up: a file of 5 words
    // whose entries claim 4 ends here.
    if (wordsTaken != wordCount || categories != categoriesEnd) {
        error = "holds words or categories that no entry takes";
        return nullptr;
    }
    return asset;
}

std::shared_ptr<Engine::DataAsset> DictionaryBinary::DecodeAsset(std::span<const std::uint8_t> bytes,
                                                                 std::string_view place)
{
    std::string error;
    std::shared_ptr<DictionaryAsset> asset = Decode(bytes, error);
    if (!asset) {
        Engine::Console::Warning("Assets: '" + std::string(place) + "' " + error + "; not loaded");
    }
    return asset;
}

std::vector<std::uint8_t> DictionaryBinary::Encode(const DictionaryAsset& asset)
{
    Format::Writer writer;
    for (const std::shared_ptr<DictionaryEntry>& entry : asset.Entries) {
        if (!entry) {
            continue;
        }
        // The count is written ahead of the words, so it must equal the number of AddWord calls
        // below; counting a null slot would make this entry take the next one's first word.
        const auto wordCount = static_cast<std::uint32_t>(
            std::count_if(entry->words.begin(), entry->words.end(), [](const auto& word) { return word != nullptr; }));
        writer.AddEntry(entry->letters, entry->difficulty, entry->fail_count, wordCount);
        for (const std::shared_ptr<SingleWord>& word : entry->words) {
            if (!word) {
                continue;
            }
            Format::WordFields fields;
            fields.letters = word->letters;
            fields.difficulty = word->difficulty;
            fields.rarity = word->rarity;
            fields.classification = static_cast<std::uint8_t>(word->classification);
            fields.language = static_cast<std::uint8_t>(word->language);
            fields.definition_viewed = word->definition_viewed;
            fields.spell_count = word->spell_count;
            fields.categories.assign(word->categories.begin(), word->categories.end());
            fields.translation = word->translation;
            fields.definition_en = word->definition_en;
            fields.example_en = word->example_en;
            fields.definition_es = word->definition_es;
            fields.example_es = word->example_es;
            writer.AddWord(fields);
        }
    }
    return writer.Finish();
}
