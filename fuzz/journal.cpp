// Replays arbitrary bytes as a save file into a fresh store: the reader and the replay
// handlers must end every input with a defined state, never a crash or a runaway allocation.

#include "storage/Journal.h"
#include "storage/JournalSettings.h"
#include "storage/KeyValueStorage.h"

#include "engine/core/Console.h"
#include "engine/platform/FileSystem.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    static const std::filesystem::path s_folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zindle-fuzz-journal-XXXXXX").string();
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return s_folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace Quendle::Core::Storage;
    const std::filesystem::path path = Folder() / "Shared.storage";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const Engine::FileSystem files(Folder());
    KeyValueStorage store(path, files);
    Journal journal(path, JournalSettings::SealKey(), files);
    journal.ExecuteCommands(store);
    return 0;
}
