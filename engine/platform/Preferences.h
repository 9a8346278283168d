#pragma once
// Stored preferences: a small typed key-value file in the data folder.
//
// Each key holds one int, float, string or bool; setting a key with another type replaces
// it, and reading it as a different type gives the default. Changes live in memory until
// Save, which replaces the file atomically (temporary file, fsync, rename, fsync of the
// folder). The file is JSON, one member per key: {"Key": {"int": 3}}; a damaged or unreadable
// file is logged and read as empty. App() is the game's own store; DefaultShared() stands
// for the system-wide default preferences that debug overrides read. Both bind to the data
// folder at first use. Main thread only; not copyable.

#include "engine/platform/FileStatus.h"
#include "engine/platform/FileSystem.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Engine {

class Preferences {
public:
    static constexpr const char* c_appFileName = "preferences.json";
    static constexpr const char* c_defaultSharedFileName = "shared_preferences.json";

    // Reads the file at once (a missing file is an empty store).
    Preferences(FileSystem files, std::filesystem::path fileName);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    static Preferences& App();
    static Preferences& DefaultShared();

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    // The string under the key, or none (for readers whose default is a null string).
    std::optional<std::string> FindString(std::string_view key) const;
    bool GetBool(std::string_view key, bool defaultValue) const;

    // Setters refuse (false, logged) a key or text that is not valid UTF-8, which the file
    // could not hold.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool SetBool(std::string_view key, bool value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the file when something changed since it was read or last saved.
    FileStatus Save();
    // Drops unsaved changes and reads the file again.
    void Reload();

    const std::filesystem::path& FileName() const { return m_fileName; }

private:
    using Entry = std::variant<int, float, std::string, bool>;

    bool Set(std::string_view key, Entry value);
    template <typename T>
    const T* Find(std::string_view key) const;
    std::string Serialise() const;
    void Parse(std::string_view text);

    FileSystem m_files;
    std::filesystem::path m_fileName;
    std::map<std::string, Entry, std::less<>> m_entries;
    bool m_dirty = false;
};

} // namespace Engine
