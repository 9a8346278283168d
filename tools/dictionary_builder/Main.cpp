// dictionary_builder: makes the game's two dictionary assets from the installed word data.
//
//   dictionary_builder --out DIR [--dict DIR] [--wordnet DIR] [--dictd DIR]
//
// Defaults are the Debian install folders. Writes the assets the game loads,
// DIR/dictionary_built_english.bin and DIR/dictionary_built_spanish.bin, the same content as
// JSON for review in DIR/review/, and prints the word counts and coverage of each.
// Exits 1 with a message when a source is missing or damaged or an asset cannot be
// written, 2 on bad arguments.

#include "tools/dictionary_builder/AssetWriter.h"
#include "tools/dictionary_builder/DictionaryBuilder.h"
#include "tools/dictionary_builder/DictionarySources.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace Quendle::Tools;

std::string Percent(int part, int whole)
{
    const int tenths = whole == 0 ? 0 : static_cast<int>((static_cast<long long>(part) * 1000 + whole / 2) / whole);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
}

void PrintReport(std::string_view language, const BuildReport& report)
{
    std::printf("dictionary_builder: %.*s: %d words in %d entries, %d secret; definition_en %d (%s), "
                "example_en %d (%s), translation %d (%s), definition_es %d (%s); left out: %d excluded, "
                "%d without a definition, %d secret words alone in their set; %d own additions or translations\n",
                static_cast<int>(language.size()), language.data(), report.words, report.entries, report.hidden,
                report.withDefinitionEn, Percent(report.withDefinitionEn, report.words).c_str(), report.withExampleEn,
                Percent(report.withExampleEn, report.words).c_str(), report.withTranslation,
                Percent(report.withTranslation, report.words).c_str(), report.withDefinitionEs,
                Percent(report.withDefinitionEs, report.words).c_str(), report.leftOutExcluded,
                report.leftOutWithoutDefinition, report.leftOutHiddenAlone, report.ownAdditions);
    if (!report.slurSenseKept.empty()) {
        std::string words;
        for (const std::string& word : report.slurSenseKept) {
            words += (words.empty() ? "" : ", ") + word;
        }
        std::printf("dictionary_builder: %.*s: kept although a minor sense is marked as a slur: %s\n",
                    static_cast<int>(language.size()), language.data(), words.c_str());
    }
}

bool Emit(const BuiltDictionary& dictionary, const std::filesystem::path& out, std::string_view name)
{
    const std::vector<std::uint8_t> binary = AssetWriter::ToBinary(dictionary);
    std::string error;
    if (!AssetWriter::Write(out / (std::string(name) + ".bin"),
                            std::string_view(reinterpret_cast<const char*>(binary.data()), binary.size()), error) ||
        !AssetWriter::Write(out / "review" / (std::string(name) + ".json"), AssetWriter::ToJson(dictionary), error)) {
        std::fprintf(stderr, "dictionary_builder: %s\n", error.c_str());
        return false;
    }
    // Earlier builds shipped the JSON form under the resource's own name; left there, it would
    // answer the same name as the binary file.
    std::error_code code;
    std::filesystem::remove(out / (std::string(name) + ".json"), code);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path out;
    std::filesystem::path dict = "/usr/share/dict";
    std::filesystem::path wordNet = "/usr/share/wordnet";
    std::filesystem::path dictd = "/usr/share/dictd";
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "dictionary_builder: %s needs a value\n", argv[i]);
            return 2;
        }
        const std::filesystem::path value = argv[++i];
        if (option == "--out") {
            out = value;
        } else if (option == "--dict") {
            dict = value;
        } else if (option == "--wordnet") {
            wordNet = value;
        } else if (option == "--dictd") {
            dictd = value;
        } else {
            std::fprintf(stderr, "dictionary_builder: unknown option %s\n", argv[i - 1]);
            return 2;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: dictionary_builder --out DIR [--dict DIR] [--wordnet DIR] [--dictd DIR]\n");
        return 2;
    }

    const SourcePaths paths{dict / "american-english", dict / "american-english-small", dict / "spanish", wordNet,
                            dictd / "freedict-eng-spa", dictd / "freedict-spa-eng"};
    std::string error;
    const std::optional<DictionarySources> sources = DictionarySources::Load(paths, error);
    if (!sources) {
        std::fprintf(stderr, "dictionary_builder: %s (scripts/setup installs the word data)\n", error.c_str());
        return 1;
    }

    const DictionaryBuilder builder(*sources);
    const BuiltDictionary english = builder.BuildEnglish();
    const BuiltDictionary spanish = builder.BuildSpanish();
    PrintReport("english", english.report);
    PrintReport("spanish", spanish.report);

    std::error_code code;
    std::filesystem::create_directories(out / "review", code);
    if (!Emit(english, out, "dictionary_built_english") || !Emit(spanish, out, "dictionary_built_spanish")) {
        return 1;
    }
    return 0;
}
