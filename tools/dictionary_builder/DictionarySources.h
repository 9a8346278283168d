#pragma once
// Every installed source the dictionary builder reads, loaded once: the English word lists
// (the full list and the small list of common words), the Spanish word list, WordNet and
// the two FreeDict dictionaries. Loading fails with a message naming the first missing or
// damaged file. Read-only once loaded; any thread.

#include "tools/dictionary_builder/FreeDict.h"
#include "tools/dictionary_builder/WordNet.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace Quendle::Tools {

struct SourcePaths {
    std::filesystem::path englishWords;  // american-english
    std::filesystem::path englishCommon; // american-english-small
    std::filesystem::path spanishWords;  // spanish
    std::filesystem::path wordNet;       // the folder of index.* and data.*
    std::filesystem::path englishToSpanish; // dictd path without its endings
    std::filesystem::path spanishToEnglish;
};

class DictionarySources {
public:
    static std::optional<DictionarySources> Load(const SourcePaths& paths, std::string& error);

    // The lines of each word list that are entirely lower-case letters, in code point order.
    std::set<std::string> englishWords;
    std::set<std::string> englishCommon;
    std::set<std::string> spanishWords;

    WordNet wordNet;
    FreeDict englishToSpanish;
    FreeDict spanishToEnglish;

private:
    DictionarySources(WordNet net, FreeDict toSpanish, FreeDict toEnglish)
        : wordNet(std::move(net)), englishToSpanish(std::move(toSpanish)), spanishToEnglish(std::move(toEnglish))
    {
    }
};

} // namespace Quendle::Tools
