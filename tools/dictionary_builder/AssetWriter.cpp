/*
 * Turns a built dictionary into JSON text or into the binary form, and puts finished content on
 * disk. ToJson and ToBinary walk the entries and their words in the order given, without sorting
 * or filtering, so equal input gives equal JSON. Write knows nothing of either form: it takes
 * bytes from the caller and reports failure through its result and `error`. A field added to one
 * form has to be added to the other by hand.
 */
#include "tools/dictionary_builder/AssetWriter.h"

#include "game/dictionary/DictionaryBinaryFormat.h"
#include "tools/dictionary_builder/Text.h"

#include <fstream>
#include <system_error>

namespace Quendle::Tools {
namespace {

void AppendField(std::string& out, std::string_view name, std::string_view value)
{
    Text::AppendJsonString(out, name);
    out += ": ";
    Text::AppendJsonString(out, value);
}

// Chosen for integer fields, whose value goes out as a bare JSON number; the text overload quotes
// and escapes its value.
void AppendField(std::string& out, std::string_view name, std::int32_t value)
{
    Text::AppendJsonString(out, name);
    out += ": ";
    out += std::to_string(value);
}

void AppendWord(std::string& out, const BuiltWord& word)
{
    out += R"({"type": "DictionaryManager+SingleWord", "fields": {)";
    AppendField(out, "letters", word.letters);
    out += ", ";
    AppendField(out, "difficulty", word.difficulty);
    out += ", ";
    AppendField(out, "rarity", word.rarity);
    out += ", ";
    AppendField(out, "classification", word.classification);
    out += R"(, "categories": [)";
    for (std::size_t i = 0; i < word.categories.size(); ++i) {
        out += i == 0 ? "" : ", ";
        out += R"({"type": "DictionaryManager+Category", "fields": {)";
        AppendField(out, "name", word.categories[i]);
        out += "}}";
    }
    out += "], ";
    AppendField(out, "translation", word.translation);
    out += ", ";
    AppendField(out, "definition_en", word.definition_en);
    out += ", ";
    AppendField(out, "example_en", word.example_en);
    out += ", ";
    AppendField(out, "definition_es", word.definition_es);
    out += ", ";
    AppendField(out, "example_es", word.example_es);
    out += ", ";
    AppendField(out, "language", word.language);
    out += R"(, "spell_count": 0, "definition_viewed": false}})";
}

} // namespace

std::string AssetWriter::ToJson(const BuiltDictionary& dictionary)
{
    std::string out = R"({"type": "DictionaryAsset", "fields": {"Entries": [)";
    out += '\n';
    for (std::size_t e = 0; e < dictionary.entries.size(); ++e) {
        const BuiltEntry& entry = dictionary.entries[e];
        out += R"({"type": "DictionaryManager+DictionaryEntry", "fields": {)";
        AppendField(out, "letters", entry.letters);
        out += ", ";
        AppendField(out, "difficulty", entry.difficulty);
        out += R"(, "fail_count": 0, "words": [)";
        for (std::size_t w = 0; w < entry.words.size(); ++w) {
            out += w == 0 ? "" : ", ";
            AppendWord(out, entry.words[w]);
        }
        out += "]}}";
        out += e + 1 < dictionary.entries.size() ? ",\n" : "\n";
    }
    out += "]}}\n";
    return out;
}

std::vector<std::uint8_t> AssetWriter::ToBinary(const BuiltDictionary& dictionary)
{
    DictionaryBinaryFormat::Writer writer;
    for (const BuiltEntry& entry : dictionary.entries) {
        // The number of words is given before the words themselves, so the loop below must add
        // exactly that many and may not skip one.
        writer.AddEntry(entry.letters, entry.difficulty, 0, static_cast<std::uint32_t>(entry.words.size()));
        for (const BuiltWord& word : entry.words) {
            DictionaryBinaryFormat::WordFields fields;
            fields.letters = word.letters;
            fields.difficulty = word.difficulty;
            fields.rarity = word.rarity;
            // The cast keeps only the low eight bits. The builder assigns 0 or 1 here and 1 or 2
            // as the language, so nothing is lost; larger codes would wrap.
            fields.classification = static_cast<std::uint8_t>(word.classification);
            fields.language = static_cast<std::uint8_t>(word.language);
            fields.categories.assign(word.categories.begin(), word.categories.end());
            fields.translation = word.translation;
            fields.definition_en = word.definition_en;
            fields.example_en = word.example_en;
            fields.definition_es = word.definition_es;
            fields.example_es = word.example_es;
            writer.AddWord(fields);
        }
    }
    return writer.Finish();
}

bool AssetWriter::Write(const std::filesystem::path& file, std::string_view content, std::string& error)
{
    // The suffix is added to the whole name, so "words.json" becomes "words.json.tmp" in the same
    // folder, and the rename needs no move between folders.
    const std::filesystem::path temporary = file.string() + ".tmp";
    {
        // Binary mode keeps line ends and byte values as they are on every platform, and
        // truncation drops what an interrupted run may have left under this name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(content.data(), static_cast<std::streamsize>(content.size()));
        // Closing flushes the buffer, so a full disk may only show up here. The check after it
        // covers failed opening, writing and flushing alike.
        out.close();
        if (!out) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, file, code);
    if (code) {
        // The message is built before the clean-up because remove() reuses `code` and would
        // overwrite the reason the rename failed.
        error = "cannot replace " + file.string() + ": " + code.message();
        std::filesystem::remove(temporary, code);
        return false;
    }
    return true;
}

} // namespace Quendle::Tools
