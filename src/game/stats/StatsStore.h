#pragma once
// Typed reads and writes of the statistics' figures in the save store.
//
// Every figure is one single value: a 32-bit integer, a float or a text; a word list is one
// text with its words joined by ",". A read gives the default when the key is absent; a
// stored value of another type is converted when it can be, and when it cannot (a damaged
// or foreign value) the read logs a warning naming the key and gives the default, so bad
// data never stops a load. Stateless; main thread only (the save store's rule).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class StatsStore {
public:
    StatsStore() = delete;

    static std::int32_t ReadInt(std::string_view key, std::int32_t defaultValue);
    static float ReadFloat(std::string_view key, float defaultValue);
    static std::string ReadText(std::string_view key, std::string_view defaultValue);
    // The stored text split at every ","; an absent key or an empty text gives an empty list.
    static std::vector<std::string> ReadList(std::string_view key);

    static void WriteInt(std::string_view key, std::int32_t value);
    static void WriteFloat(std::string_view key, float value);
    static void WriteText(std::string_view key, std::string_view value);
    // An empty list is written as an empty text.
    static void WriteList(std::string_view key, const std::vector<std::string>& words);

    static std::string JoinList(const std::vector<std::string>& words);
    static std::vector<std::string> SplitList(std::string_view text);
};
