/*
 * Picks the player's string file, loads it into a dictionary and answers text lookups from it.
 * Construction settles the resource name and the language header; Load fills the dictionary later,
 * so lookups before it return their ids. Two static loaders do the reading: one fetches a resource
 * and hands its text to the other, which campaign merges call directly. Three statics hold the
 * debug override; the constructor reads them, and SetOverrideLanguage writes them before it
 * reloads the table and refreshes the widgets.
 */
#include "text/data/StringTableData.h"

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

#include "backend/transport/CoreObjectManager.h"
#include "backend/transport/IRequestManager.h"
#include "core/platform/Parameters.h"
#include "core/platform/SystemLanguageHeaderMappings.h"
#include "core/pools/FormatError.h"
#include "core/pools/StringUtils.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "services/promotion/BrandCampaignManager.h"
#include "text/data/DataLog.h"
#include "text/data/Database.h"
#include "core/platform/SystemLanguage.h"
#include "text/data/TSVFileReader.h"
#include "text/localisation/UI/LocaliseText.h"

namespace Data {

using Quendle::Core::FormatArg;

// The override is static, so one set before the table exists still decides what the constructor
// picks. Index 0 is the english row.
bool StringTableData::m_debugUseOverrideLanguage = false;
std::string StringTableData::m_debugOverrideLanguage;
std::int32_t StringTableData::m_debugOverrideLanguageIndex = 0;

namespace {

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // The size test comes first because std::equal reads as many bytes from b as a holds; a
    // shorter b would be read past its end.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return AsciiUpper(x) == AsciiUpper(y); });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Upper-cased (ASCII rules, so no culture can turn "i" into a dotted capital) and trimmed.
void NormaliseId(std::string_view id, std::string& out)
{
    const std::string_view trimmed = TSVFileReader::Trim(id);
    out.assign(trimmed);
    for (char& c : out) {
        c = AsciiUpper(c);
    }
}

std::string ExpandLineBreaks(std::string value)
{
    // A value of a, backslash, n, b has four characters: the match at 1 shrinks to one newline,
    // the length drops to three and the search resumes at 2, past the new character.
    std::size_t position = 0;
    while ((position = value.find("\\n", position)) != std::string::npos) {
        value.replace(position, 2, 1, '\n');
        ++position;
    }
    return value;
}

// The argument list as one text for the formatting warning: "[a, 1, 2.5]".
std::string DescribeArguments(std::span<const FormatArg> parameters)
{
    std::string text = "[";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        try {
            text += Quendle::Core::StringUtils::Format("{0}", parameters[i]);
        } catch (const Quendle::Core::FormatError&) {
            text += "?";
        }
    }
    text += "]";
    return text;
}

std::string ResourceOf(std::string_view languageName)
{
    return std::string(StringTableData::c_resourcePrefix) + std::string(languageName);
}

// Values 8 to 39 of the system-language enumeration; every other value reads English.
constexpr int c_firstTableLanguage = 8;
// Indexed by the system-language value minus 8: value 22 gives slot 14, the japanese file. The
// enumeration fixes the order, so a language without its own file needs its english entry to keep
// the later slots in place.
constexpr std::array<std::string_view, 32> c_systemLanguageFiles = {
    "Data/strings_danish",     "Data/strings_dutch",      "Data/strings_english",   "Data/strings_english",
    "Data/strings_english",    "Data/strings_finnish",    "Data/strings_french",    "Data/strings_german",
    "Data/strings_english",    "Data/strings_english",    "Data/strings_english",   "Data/strings_english",
    "Data/strings_indonesian", "Data/strings_italian",    "Data/strings_japanese",  "Data/strings_korean",
    "Data/strings_english",    "Data/strings_english",    "Data/strings_norwegian", "Data/strings_english",
    "Data/strings_portuguese", "Data/strings_english",    "Data/strings_russian",   "Data/strings_english",
    "Data/strings_english",    "Data/strings_english",    "Data/strings_spanish",   "Data/strings_swedish",
    "Data/strings_english",    "Data/strings_turkish",    "Data/strings_english",   "Data/strings_vietnamese",
};

} // namespace

StringTableData::StringTableLanguageData::StringTableLanguageData(std::int32_t new_column, std::string new_language_name,
                                                                  std::string new_locale, std::string new_apple_locale)
    : column(new_column)
    , language_name(std::move(new_language_name))
    , locale(std::move(new_locale))
    , apple_locale(std::move(new_apple_locale))
{
}

// Row order is what the override index counts and what Next and Previous step through. An index is
// a position from 0, not the column: japanese is row 10 with column 15.
const std::vector<StringTableData::StringTableLanguageData>& StringTableData::language_data()
{
    static const std::vector<StringTableLanguageData> s_rows = {
        {1, "english", "en-US", "en"},
        {6, "chinese_simplified", "cmn-Hans", "zh-Hans"},
        {7, "chinese_traditional", "cmn-Hant", "zh-Hant"},
        {8, "danish", "da-DK", "da"},
        {9, "dutch", "nl-NL", "nl"},
        {10, "finnish", "fi-FI", "fi"},
        {11, "french", "fr-FR", "fr"},
        {12, "german", "de-DE", "de"},
        {13, "indonesian", "id-ID", "id"},
        {14, "italian", "it-IT", "it"},
        {15, "japanese", "ja-JP", "ja"},
        {16, "korean", "ko-KR", "ko"},
        {17, "malay", "ms-MY", "ms"},
        {18, "norwegian", "no-NO", "nb"},
        {19, "portuguese", "pt-BR", "pt"},
        {20, "russian", "ru-RU", "ru"},
        {21, "spanish", "es-ES", "es"},
        {22, "mexican_spanish", "es-MX", "es-MX"},
        {23, "swedish", "sv-SE", "sv"},
        {24, "thai", "th", "th"},
        {25, "turkish", "tr-TR", "tr"},
        {26, "vietnamese", "vi-VI", "vi"},
    };
    return s_rows;
}

// The match is exact, so case counts. Running i from size down to 1 and reading row i - 1 keeps
// the unsigned counter from passing below zero.
int StringTableData::LanguageIndex(std::string_view languageName)
{
    const std::vector<StringTableLanguageData>& rows = language_data();
    for (std::size_t i = rows.size(); i > 0; --i) {
        if (rows[i - 1].language_name == languageName) {
            return static_cast<int>(i - 1);
        }
    }
    return -1;
}

bool StringTableData::IsSupportedLanguage(std::string_view languageName)
{
    return LanguageIndex(languageName) >= 0;
}

namespace {

std::optional<StringTableData::DeviceLanguage>& DeviceOverride()
{
    static std::optional<StringTableData::DeviceLanguage> s_override;
    return s_override;
}

} // namespace

StringTableData::DeviceLanguage StringTableData::DeviceLanguage::Current()
{
    if (DeviceOverride()) {
        return *DeviceOverride();
    }
    return DeviceLanguage{Quendle::Core::Parameters::Language(), Quendle::Core::Parameters::Locale(),
                          Quendle::Core::SystemLanguage::Current()};
}

void StringTableData::DeviceLanguage::SetOverride(std::optional<DeviceLanguage> device)
{
    DeviceOverride() = std::move(device);
}

StringTableData::StringTableData() : StringTableData(DeviceLanguage::Current()) {}

StringTableData::StringTableData(const DeviceLanguage& device)
{
    std::string overrideHeader;
    std::optional<std::string> overrideFile;
    // The debug override outranks the device. An unknown override name falls back to the row at
    // the stored index, which is english until another known name has been set.
    if (m_debugUseOverrideLanguage) {
        SetTextResource(ResourceOf(IsSupportedLanguage(m_debugOverrideLanguage)
                                       ? std::string_view(m_debugOverrideLanguage)
                                       : std::string_view(language_data()[static_cast<std::size_t>(
                                           m_debugOverrideLanguageIndex)].language_name)));
    } else {
        // The language text is asked first because it leads to files that the system-language
        // array does not name; the system-language value chooses only when this finds none.
        overrideFile = GetOverrideStringTableFileName(device.language, device.locale, overrideHeader);
        SetTextResource(overrideFile ? *overrideFile : GetStringTableFileName(device.systemLanguage));
    }
    // overrideHeader is filled only when overrideFile holds a name, so the two are used together.
    // With the debug override active no name is set, and the header comes from the device's system
    // language.
    m_acceptLanguageHeader =
        overrideFile ? overrideHeader
                     : std::string(Quendle::Core::SystemLanguageHeaderMappings::GetHeaderStringFromSystemLanguage(
                         device.systemLanguage));
    if (Quendle::Corvane::IRequestManager* connection = Quendle::Corvane::CoreObjectManager::ServerConnection()) {
        connection->SetLanguageAcceptHeader(m_acceptLanguageHeader);
    } else {
        // The backend manager registers its connection when it is enabled, which should come
        // first; without it the backend answers in its default language.
        DataLog::Warning("No backend connection is registered; Accept-Language {0} was not handed over",
                         m_acceptLanguageHeader);
    }
}

std::string StringTableData::GetStringTableFileName(int systemLanguage)
{
    // Values below 8 make slot negative and values above 39 make it 32 or more; both take the
    // fallback before the cast to an unsigned index. Value 7 gives -1, value 40 gives 32.
    const int slot = systemLanguage - c_firstTableLanguage;
    if (slot < 0 || slot >= static_cast<int>(c_systemLanguageFiles.size())) {
        return std::string(c_fallbackResource);
    }
    return std::string(c_systemLanguageFiles[static_cast<std::size_t>(slot)]);
}

std::optional<std::string> StringTableData::GetOverrideStringTableFileName(std::string& header)
{
    const DeviceLanguage device = DeviceLanguage::Current();
    return GetOverrideStringTableFileName(device.language, device.locale, header);
}

std::optional<std::string> StringTableData::GetOverrideStringTableFileName(std::string_view language,
                                                                           std::string_view locale,
                                                                           std::string& header)
{
    // Traditional needs the language text to be zh-tw or zh-Hant, or the locale to be tw, in any
    // case of letters. Thus zh with locale TW picks traditional, and zh-CN with locale CN picks
    // simplified.
    if (StartsWithIgnoreCase(language, "zh")) {
        if (EqualsIgnoreCase(language, "zh-tw") || EqualsIgnoreCase(language, "zh-Hant")
            || EqualsIgnoreCase(locale, "tw")) {
            header = "zh-TW,en;q=0.7,*;q=0.5";
            return "Data/strings_chinese_traditional";
        }
        header = "zh-CN,en;q=0.7,*;q=0.5";
        return "Data/strings_chinese_simplified";
    }
    if (StartsWithIgnoreCase(language, "ms")) {
        header = "ms,en;q=0.7,*;q=0.5";
        return "Data/strings_malay";
    }
    // Matched whole, not by prefix: other Spanish texts such as es-ES return none and leave the
    // choice to the system-language array.
    if (EqualsIgnoreCase(language, "es-MX")) {
        header = "es-MX,es;q=0.7,en;q=0.6,*;q=0.5";
        return "Data/strings_mexican_spanish";
    }
    return std::nullopt;
}

StringTableData::LoadResult StringTableData::LoadDictionary(std::string_view filename, StringTableDictionary& target)
{
    const std::optional<std::string> text = Engine::Resources::LoadText(filename);
    if (!text) {
        return LoadResult{LoadStatus::Missing, {}};
    }
    return LoadDictionary(*text, target, false);
}

StringTableData::LoadResult StringTableData::LoadDictionary(std::string_view text, StringTableDictionary& target,
                                                            bool allow_replacement)
{
    TSVFileReader reader(text, true);
    for (int row = 0; row < reader.NumRows(); ++row) {
        const int cells = reader.GetRowColumnCount(row);
        std::string key = reader.GetString();
        std::string value = cells > 1 ? reader.GetString() : std::string();
        std::string category = cells > 2 ? reader.GetString() : std::string();
        // Cells past the third are read and dropped; left unread, they would be taken for the next
        // row's key.
        for (int extra = 3; extra < cells; ++extra) {
            reader.GetString();
        }
        // The check looks at all of target, so a key that was there before this call counts as
        // repeated too. With replacement allowed the later row wins, even within one text.
        if (!allow_replacement && target.Contains(key)) {
            return LoadResult{LoadStatus::DuplicateKey, std::move(key)};
        }
        target.Set(std::move(key), StringTableEntry(ExpandLineBreaks(std::move(value)), std::move(category)));
    }
    return LoadResult{};
}

void StringTableData::Load()
{
    // Without clearing, a reload would stop at the first key already present and leave the
    // previous language's texts in place.
    m_localiseDict.Clear();
    const std::string& resource = TextResource();
    LoadResult result = LoadDictionary(resource, m_localiseDict);
    // Only a missing file leads to the english one; a repeated key keeps the rows read so far.
    // When the english file itself is missing, a second try would be pointless and is skipped.
    if (result.status == LoadStatus::Missing && resource != c_fallbackResource) {
        DataLog::Warning("String table {0} is not packaged; showing {1}", resource, c_fallbackResource);
        result = LoadDictionary(c_fallbackResource, m_localiseDict);
    }
    if (result.status == LoadStatus::Missing) {
        DataLog::Error("No string table could be loaded for {0}; texts show their ids", resource);
    } else if (result.status == LoadStatus::DuplicateKey) {
        DataLog::Error("Key exists twice in string table! {0} (in {1}; later rows not loaded)", result.key, resource);
    }
}

StringTableData::LoadResult StringTableData::AddToCurrentStringTable(std::string_view text)
{
    return LoadDictionary(text, m_localiseDict, true);
}

std::string StringTableData::Translate(std::string_view id) const
{
    // The member's buffer is shared, so overlapping calls on one table would overwrite each
    // other's key. An id that trims to nothing skips the search.
    NormaliseId(id, m_lookupKey);
    if (!m_lookupKey.empty()) {
        if (const StringTableEntry* entry = m_localiseDict.Find(m_lookupKey)) {
            return entry->Value;
        }
    }
    return std::string(id);
}

std::string StringTableData::FormatOrRaw(std::string_view id, const std::string& text,
                                         std::span<const FormatArg> parameters)
{
    // Only FormatError is handled: a bad placeholder costs the formatting, not the text. Other
    // exceptions pass on to the caller.
    try {
        return Quendle::Core::StringUtils::Format(text, parameters);
    } catch (const Quendle::Core::FormatError&) {
        DataLog::Warning("Exception while formatting string id: {0}, format string: {1}, parameter: {2}", id, text,
                         DescribeArguments(parameters));
        return text;
    }
}

std::string StringTableData::TranslateWithParameter(std::string_view id, std::span<const FormatArg> parameters) const
{
    // For an id the table lacks, the id itself serves as the format text, so braces in it are read
    // as placeholders.
    return FormatOrRaw(id, Translate(id), parameters);
}

std::string StringTableData::GetCurrentLanguage() const
{
    // The two forms differ: a bare name such as french under an override, but a full resource name
    // such as Data/strings_french otherwise.
    return m_debugUseOverrideLanguage ? m_debugOverrideLanguage : TextResource();
}

bool StringTableData::GetLanguageOverrideActive()
{
    return m_debugUseOverrideLanguage;
}

std::vector<std::string> StringTableData::GetKeys(std::string_view category) const
{
    std::vector<std::string> keys;
    for (const StringTableDictionary::Item& item : m_localiseDict.Items()) {
        if (item.second.Category == category) {
            keys.push_back(item.first);
        }
    }
    return keys;
}

std::vector<std::string> StringTableData::GetCategories() const
{
    // One element per row held, so a category shared by three keys appears three times.
    std::vector<std::string> categories;
    categories.reserve(m_localiseDict.Size());
    for (const StringTableDictionary::Item& item : m_localiseDict.Items()) {
        categories.push_back(item.second.Category);
    }
    return categories;
}

std::string StringTableData::TranslateInLanguage(std::string_view language, std::string_view id)
{
    std::string key;
    NormaliseId(id, key);
    if (key.empty()) {
        return std::string(id);
    }
    // The name is checked against the language list before it becomes part of a resource name. A
    // known language whose file is missing gives the id back; the english fallback belongs to
    // Load.
    if (!IsSupportedLanguage(language)) {
        DataLog::Warning("Refused string table for unknown language {0}", language);
        return std::string(id);
    }
    StringTableDictionary table;
    const std::string resource = Quendle::Core::StringUtils::Format("Data/strings_{0}", language);
    const LoadResult result = LoadDictionary(resource, table);
    if (result.status == LoadStatus::DuplicateKey) {
        DataLog::Error("Key exists twice in string table! {0} (in {1}; later rows not loaded)", result.key, resource);
    }
    const StringTableEntry* entry = table.Find(key);
    return entry != nullptr ? entry->Value : std::string(id);
}

std::string StringTableData::TranslateInLanguageWithParameter(std::string_view language, std::string_view id,
                                                              std::span<const FormatArg> parameters)
{
    return FormatOrRaw(id, TranslateInLanguage(language, id), parameters);
}

void StringTableData::SetOverrideLanguage(std::string_view override_language)
{
    // The statics are set before Instance is called because that call may construct the table,
    // whose constructor reads them.
    m_debugUseOverrideLanguage = true;
    m_debugOverrideLanguage = std::string(override_language);
    const int index = LanguageIndex(override_language);
    // An unknown name keeps the old index, so the reload below uses the last known language.
    if (index >= 0) {
        m_debugOverrideLanguageIndex = index;
    }
    StringTableData* table = Database::Instance().GetData<StringTableData>();
    if (table == nullptr) {
        return;
    }
    table->SetTextResource(
        ResourceOf(language_data()[static_cast<std::size_t>(m_debugOverrideLanguageIndex)].language_name));
    table->Load();
    if (Engine::Runtime::Current() == nullptr) {
        return;
    }
    // The reload dropped any campaign overlay: merge the campaign's texts for the new language.
    const std::vector<Quendle::BrandCampaign::BrandCampaignManager*> campaigns =
        Engine::GameObject::FindObjectsOfType<Quendle::BrandCampaign::BrandCampaignManager>();
    if (!campaigns.empty()) {
        campaigns.front()->LoadBrandCampaignStringTable(*table);
    }
    // Widgets are refreshed last, after the reload and the campaign's turn, so that they do not
    // show texts from before either.
    for (Quendle::Localisation::UI::LocaliseText* widget :
         Engine::GameObject::FindObjectsOfType<Quendle::Localisation::UI::LocaliseText>(true)) {
        widget->Localise();
    }
}

void StringTableData::SetOverrideLanguage_Next()
{
    const int count = static_cast<int>(language_data().size());
    // The modulo wraps the last row to the first: (21 + 1) % 22 is 0. With no override yet the
    // step starts at 1, chinese_simplified, since row 0 is english.
    const int next = m_debugUseOverrideLanguage ? (m_debugOverrideLanguageIndex + 1) % count : 1;
    SetOverrideLanguage(language_data()[static_cast<std::size_t>(next)].language_name);
}

void StringTableData::SetOverrideLanguage_Previous()
{
    const int count = static_cast<int>(language_data().size());
    // Adding count before the modulo keeps the result from going negative: from index 0, (0 + 22 -
    // 1) % 22 is 21, vietnamese. With no override yet it starts at that row too.
    const int previous = m_debugUseOverrideLanguage ? (m_debugOverrideLanguageIndex + count - 1) % count : count - 1;
    SetOverrideLanguage(language_data()[static_cast<std::size_t>(previous)].language_name);
}

} // namespace Data
