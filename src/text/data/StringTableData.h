#pragma once
// The game string table: the game's own texts in the player's language, read from the
// tab-separated resource "Data/strings_" + a language name (key, value, category per row;
// the first line is a title; "\n" in a value becomes a line break).
//
// The data registry (Database) constructs the one table on its first use: construction
// picks the language from the device once per process and hands the backend connection the
// matching Accept-Language value; the registry then loads it. Lookups upper-case (ASCII)
// and trim the id; an id the table does not hold comes back exactly as passed, so missing
// texts show on screen. Parameterised lookups that meet a malformed format or a missing
// argument log a warning and return the unformatted text. A campaign can merge its own
// strings over the table (AddToCurrentStringTable) until the next Load. A debug override,
// static for the process, cycles through the 22 packaged languages and reloads the table.
//
// Damaged data never escapes as an error: a repeated key stops the load at that row (the
// rows before it stay) and is logged; a language whose file is missing from the package
// loads "Data/strings_english" instead; a language name that is not in the list below is
// refused before any resource is touched. The registry owns the table. Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/pools/FormatArg.h"
#include "text/data/DatabaseContainer.h"
#include "text/data/StringTableDictionary.h"
#include "text/data/StringTableEntry.h"

namespace Data {

class StringTableData : public DatabaseContainer {
public:
    class StringTableLanguageData {
    public:
        StringTableLanguageData(std::int32_t new_column, std::string new_language_name, std::string new_locale,
                                std::string new_apple_locale);

        std::int32_t column;
        std::string language_name;
        std::string locale;
        std::string apple_locale;
    };

    // What the device says about its language: the platform's language and locale texts and
    // its system-language value.
    struct DeviceLanguage {
        std::string language;
        std::string locale;
        int systemLanguage = 0;

        // The device's answers, or the override while one is set.
        static DeviceLanguage Current();
        // Replaces the device's answers (tests, the desktop's command line); none restores them.
        static void SetOverride(std::optional<DeviceLanguage> device);
    };

    enum class LoadStatus { Loaded, Missing, RefusedName, DuplicateKey };
    struct LoadResult {
        LoadStatus status = LoadStatus::Loaded;
        // The repeated key when status is DuplicateKey.
        std::string key;

        bool Ok() const { return status == LoadStatus::Loaded; }
    };

    static constexpr std::string_view c_resourcePrefix = "Data/strings_";
    static constexpr std::string_view c_fallbackResource = "Data/strings_english";

    // Chooses the language from the device and hands over the Accept-Language value.
    StringTableData();
    explicit StringTableData(const DeviceLanguage& device);

    // Empties the table and loads TextResource (see the damage rules above).
    void Load() override;

    std::string Translate(std::string_view id) const;
    std::string TranslateWithParameter(std::string_view id, std::span<const Quendle::Core::FormatArg> parameters) const;

    // Merges another string file over the table: keys already present take the new row.
    LoadResult AddToCurrentStringTable(std::string_view text);

    // The override language name while the debug override is active, else TextResource.
    std::string GetCurrentLanguage() const;
    static bool GetLanguageOverrideActive();
    std::vector<std::string> GetKeys(std::string_view category) const;
    std::vector<std::string> GetCategories() const;
    const StringTableDictionary& Entries() const { return m_localiseDict; }
    // The value the constructor handed to the backend connection.
    const std::string& AcceptLanguageHeader() const { return m_acceptLanguageHeader; }

    // A lookup in another language's file, loaded afresh on every call (not for frequent use).
    static std::string TranslateInLanguage(std::string_view language, std::string_view id);
    static std::string TranslateInLanguageWithParameter(std::string_view language, std::string_view id,
                                                        std::span<const Quendle::Core::FormatArg> parameters);

    static void SetOverrideLanguage(std::string_view override_language);
    static void SetOverrideLanguage_Next();
    static void SetOverrideLanguage_Previous();

    // The file of a system-language value; every value without a file of its own gives
    // "Data/strings_english".
    static std::string GetStringTableFileName(int systemLanguage);
    // The file and Accept-Language value the device's language text and locale ask for
    // before the system-language table is consulted, or none.
    static std::optional<std::string> GetOverrideStringTableFileName(std::string& header);
    static std::optional<std::string> GetOverrideStringTableFileName(std::string_view language,
                                                                     std::string_view locale, std::string& header);

    // Reads the resource at `filename` into `target`; a repeated key stops the load.
    static LoadResult LoadDictionary(std::string_view filename, StringTableDictionary& target);
    // Reads string-file text into `target`; with `allow_replacement` a repeated key replaces.
    static LoadResult LoadDictionary(std::string_view text, StringTableDictionary& target, bool allow_replacement);

    static const std::vector<StringTableLanguageData>& language_data();
    static bool IsSupportedLanguage(std::string_view languageName);

private:
    // Formats `text`, or logs the warning and returns it unformatted.
    static std::string FormatOrRaw(std::string_view id, const std::string& text,
                                   std::span<const Quendle::Core::FormatArg> parameters);
    static int LanguageIndex(std::string_view languageName);

    StringTableDictionary m_localiseDict;
    std::string m_acceptLanguageHeader;
    // Reused by every lookup for the upper-cased id.
    mutable std::string m_lookupKey;

    static bool m_debugUseOverrideLanguage;
    static std::string m_debugOverrideLanguage;
    static std::int32_t m_debugOverrideLanguageIndex;
};

} // namespace Data
