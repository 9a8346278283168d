/*
 * Holds typed entries in a sorted map and carries them to and from a JSON file. Construction runs
 * Reload, which reads the bytes and lets Parse fill the map. Getters go through Find and setters
 * through Set, which marks the store dirty; Save serialises the whole map when that flag is set.
 * The type name stored beside each value keeps an int 3 and a float 3 apart across a save and a
 * reload.
 */
#include "engine/platform/Preferences.h"

#include "engine/core/Console.h"
#include "engine/platform/DataFolder.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <simdjson.h>
#include <vector>

namespace Engine {
namespace {

// JSON numbers cannot express these three values, so they are stored as quoted strings.
// AppendFloat writes and ReadFloat compares the same constants, which keeps both directions in
// step.
constexpr std::string_view c_nan = "NaN";
constexpr std::string_view c_infinity = "Infinity";
constexpr std::string_view c_negativeInfinity = "-Infinity";

bool IsUtf8(std::string_view text)
{
    return simdjson::validate_utf8(text.data(), text.size());
}

void AppendQuoted(std::string& out, std::string_view text)
{
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // there, compare below 0x20 and be escaped by mistake. Bytes from 0x80 up are copied
            // as they are.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                out.append(escape);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

void AppendFloat(std::string& out, float value)
{
    if (std::isnan(value)) {
        AppendQuoted(out, c_nan);
    } else if (std::isinf(value)) {
        AppendQuoted(out, value > 0 ? c_infinity : c_negativeInfinity);
    } else {
        // Shortest text that reads back as the same float.
        char digits[32];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, result.ptr);
    }
}

std::optional<float> ReadFloat(simdjson::dom::element element)
{
    if (element.is_number()) {
        // Whole numbers are accepted too, since AppendFloat writes 3.0f as plain 3.
        return static_cast<float>(element.get_double().value());
    }
    std::string_view text;
    if (element.get(text) == simdjson::SUCCESS) {
        if (text == c_nan) {
            return std::numeric_limits<float>::quiet_NaN();
        }
        if (text == c_infinity) {
            return std::numeric_limits<float>::infinity();
        }
        if (text == c_negativeInfinity) {
            return -std::numeric_limits<float>::infinity();
        }
    }
    return std::nullopt;
}

} // namespace

Preferences::Preferences(FileSystem files, std::filesystem::path fileName)
    : m_files(std::move(files)), m_fileName(std::move(fileName))
{
    // Runs in the body because Reload needs both the file system and the file name in place.
    Reload();
}

Preferences& Preferences::App()
{
    // Built on the first call, so the data folder must be chosen before that; a later override
    // does not rebind this store.
    static Preferences preferences(FileSystem::Data(), c_appFileName);
    return preferences;
}

Preferences& Preferences::DefaultShared()
{
    static Preferences preferences(FileSystem::Data(), c_defaultSharedFileName);
    return preferences;
}

// Gives null both for a missing key and for a value of another type, which is why the getters need
// a single test to fall back to their default. The pointer refers into the map, so it must not be
// kept across a change to the entry.
template <typename T>
const T* Preferences::Find(std::string_view key) const
{
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : std::get_if<T>(&it->second);
}

bool Preferences::HasKey(std::string_view key) const
{
    return m_entries.find(key) != m_entries.end();
}

int Preferences::GetInt(std::string_view key, int defaultValue) const
{
    const int* value = Find<int>(key);
    return value ? *value : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const
{
    const float* value = Find<float>(key);
    return value ? *value : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const
{
    const std::string* value = Find<std::string>(key);
    return value ? *value : std::string(defaultValue);
}

std::optional<std::string> Preferences::FindString(std::string_view key) const
{
    const std::string* value = Find<std::string>(key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
}

bool Preferences::GetBool(std::string_view key, bool defaultValue) const
{
    const bool* value = Find<bool>(key);
    return value ? *value : defaultValue;
}

bool Preferences::Set(std::string_view key, Entry value)
{
    const std::string* text = std::get_if<std::string>(&value);
    // Checked before the map is touched, so a refused call leaves the old value and the dirty flag
    // alone. simdjson rejects a whole document over one invalid sequence, so a single bad text
    // would cost all entries at the next read.
    if (!IsUtf8(key) || (text != nullptr && !IsUtf8(*text))) {
        Console::Error("Preferences: refused a key or text that is not valid UTF-8");
        return false;
    }
    const auto it = m_entries.find(key);
    if (it == m_entries.end()) {
        m_entries.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    // Set without comparing values, so storing an equal value still leads to a write.
    m_dirty = true;
    return true;
}

bool Preferences::SetInt(std::string_view key, int value) { return Set(key, value); }
bool Preferences::SetFloat(std::string_view key, float value) { return Set(key, value); }
// The string is built explicitly because a string_view does not convert to std::string by itself.
bool Preferences::SetString(std::string_view key, std::string_view value) { return Set(key, std::string(value)); }
bool Preferences::SetBool(std::string_view key, bool value) { return Set(key, value); }

void Preferences::DeleteKey(std::string_view key)
{
    const auto it = m_entries.find(key);
    // Deleting an absent key leaves the dirty flag as it was, so it causes no write.
    if (it != m_entries.end()) {
        m_entries.erase(it);
        m_dirty = true;
    }
}

void Preferences::DeleteAll()
{
    if (!m_entries.empty()) {
        m_entries.clear();
        m_dirty = true;
    }
}

std::string Preferences::Serialise() const
{
    std::string out = "{";
    bool first = true;
    for (const auto& [key, entry] : m_entries) {
        // The comma goes before an entry rather than after it, so none trails the last one, which
        // JSON would not allow.
        out.append(first ? "\n  " : ",\n  ");
        first = false;
        AppendQuoted(out, key);
        out.append(": {");
        if (const int* number = std::get_if<int>(&entry)) {
            out.append("\"int\": ").append(std::to_string(*number));
        } else if (const float* real = std::get_if<float>(&entry)) {
            out.append("\"float\": ");
            AppendFloat(out, *real);
        } else if (const std::string* text = std::get_if<std::string>(&entry)) {
            out.append("\"string\": ");
            AppendQuoted(out, *text);
        } else {
            // Bool is the one alternative left here. A type added to Entry needs its own branch
            // above, or std::get throws.
            out.append("\"bool\": ").append(std::get<bool>(entry) ? "true" : "false");
        }
        out.append("}");
    }
    // first is still true when there were no entries, which gives {} on one line.
    out.append(first ? "}\n" : "\n}\n");
    return out;
}

FileStatus Preferences::Save()
{
    if (!m_dirty) {
        return FileStatus::Success();
    }
    // The folder may not exist yet on a first run, so it is made before the write.
    if (FileStatus status = m_files.CreateFolder(m_files.Root()); !status) {
        Console::Error("Preferences: " + status.Text());
        return status;
    }
    // Kept in a named local because the span below points into it during the write.
    const std::string text = Serialise();
    const FileStatus status = m_files.WriteAtomically(
        m_fileName, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    if (!status) {
        Console::Error("Preferences: " + status.Text());
        return status;
    }
    // Cleared after a successful write alone; a failed Save leaves the flag set, so the next call
    // tries again.
    m_dirty = false;
    return status;
}

void Preferences::Reload()
{
    // Emptied before reading, so a failed read ends with an empty store that has nothing to save.
    m_entries.clear();
    m_dirty = false;
    std::vector<std::uint8_t> bytes;
    const FileStatus status = m_files.ReadAll(m_fileName, bytes);
    // No file is the normal state before the first save, so it is not logged.
    if (status.Error() == FileError::NotFound) {
        return;
    }
    if (!status) {
        Console::Warning("Preferences: cannot read, starting empty: " + status.Text());
        return;
    }
    Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void Preferences::Parse(std::string_view text)
{
    const std::string where = m_fileName.native();
    // The objects and string views below point into memory the parser owns, so it has to outlive
    // the loop, and keys and texts are copied into the map.
    simdjson::dom::parser parser;
    simdjson::dom::object root;
    // A valid document whose root is not an object, such as an array, fails in get and takes the
    // same path as broken JSON.
    if (const auto error = parser.parse(simdjson::padded_string(text)).get(root); error) {
        Console::Warning("Preferences: " + where + " is damaged (" + simdjson::error_message(error) +
                         "), starting empty");
        return;
    }
    for (const auto field : root) {
        simdjson::dom::object typed;
        bool accepted = false;
        // Exactly one member is required, so {} and an entry naming two types are both skipped.
        if (field.value.get(typed) == simdjson::SUCCESS && typed.size() == 1) {
            const auto [type, value] = *typed.begin();
            int64_t number = 0;
            std::string_view string;
            bool flag = false;
            // Read as 64 bits first so that the range can be tested before narrowing: 2147483648
            // is skipped instead of wrapping. A fraction such as 3.5 already fails in get.
            if (type == "int" && value.get(number) == simdjson::SUCCESS &&
                number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
                // Assignment by index lets the later of two accepted duplicates win.
                m_entries[std::string(field.key)] = static_cast<int>(number);
                accepted = true;
            } else if (type == "float") {
                if (const auto real = ReadFloat(value)) {
                    m_entries[std::string(field.key)] = *real;
                    accepted = true;
                }
            } else if (type == "string" && value.get(string) == simdjson::SUCCESS) {
                m_entries[std::string(field.key)] = std::string(string);
                accepted = true;
            } else if (type == "bool" && value.get(flag) == simdjson::SUCCESS) {
                m_entries[std::string(field.key)] = flag;
                accepted = true;
            }
        }
        // A bad entry costs itself and not its neighbours. It stays in the file until the next
        // write, which holds just what the map has.
        if (!accepted) {
            Console::Warning("Preferences: " + where + ": skipped the malformed entry \"" +
                             std::string(field.key) + "\"");
        }
    }
}

} // namespace Engine
