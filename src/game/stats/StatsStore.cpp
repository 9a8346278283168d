/*
 * The typed reads share one template that turns a failed conversion into the default, and the
 * writes wrap their value and pass it straight to the save store. Word lists are a layer on top of
 * the text calls, joined before a write and split after a read. The separator is not escaped, so a
 * word in a list must not contain a comma.
 */
#include "game/stats/StatsStore.h"

#include "engine/core/Console.h"
#include "storage/KeyValueStorage.h"
#include "storage/Value.h"

namespace {

using Quendle::Core::Storage::KeyValueStorage;
using Quendle::Core::Storage::Value;
using Quendle::Core::Storage::ValueError;

template <class T>
T Read(std::string_view key, T defaultValue)
{
    // The default is wrapped as a stored value, so an absent key takes the same conversion path as
    // a present one.
    const Value stored = KeyValueStorage::GetValue(key, Value(defaultValue));
    try {
        return static_cast<T>(stored);
    } catch (const ValueError& error) {
        Engine::Console::Warning("Statistics: the stored value of '" + std::string(key) +
                                 "' cannot be read (" + error.what() + "); using its default");
        return defaultValue;
    }
}

} // namespace

std::int32_t StatsStore::ReadInt(std::string_view key, std::int32_t defaultValue)
{
    return Read<std::int32_t>(key, defaultValue);
}

float StatsStore::ReadFloat(std::string_view key, float defaultValue)
{
    return Read<float>(key, defaultValue);
}

std::string StatsStore::ReadText(std::string_view key, std::string_view defaultValue)
{
    return Read<std::string>(key, std::string(defaultValue));
}

std::vector<std::string> StatsStore::ReadList(std::string_view key)
{
    return SplitList(ReadText(key, ""));
}

void StatsStore::WriteInt(std::string_view key, std::int32_t value)
{
    KeyValueStorage::SetValue(key, Value(value));
}

void StatsStore::WriteFloat(std::string_view key, float value)
{
    KeyValueStorage::SetValue(key, Value(value));
}

void StatsStore::WriteText(std::string_view key, std::string_view value)
{
    KeyValueStorage::SetValue(key, Value(value));
}

void StatsStore::WriteList(std::string_view key, const std::vector<std::string>& words)
{
    WriteText(key, JoinList(words));
}

std::string StatsStore::JoinList(const std::vector<std::string>& words)
{
    std::string joined;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The separator goes before every word but the first, so a, b and c give "a,b,c" with no
        // comma at the end.
        if (i > 0)
            joined += ',';
        joined += words[i];
    }
    return joined;
}

std::vector<std::string> StatsStore::SplitList(std::string_view text)
{
    std::vector<std::string> words;
    // Without this an empty text would split into one empty word, and an empty list would not
    // survive a write and a read.
    if (text.empty())
        return words;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // The rest after the last comma is a word even when it is empty: "ab,,c" gives ab, an
        // empty word and c, and "a," gives a and an empty word.
        if (comma == std::string_view::npos) {
            words.emplace_back(text.substr(start));
            return words;
        }
        words.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}
