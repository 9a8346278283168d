// Reads arbitrary bytes as a zip archive and extracts every entry it lists. Nothing may
// crash, hang or throw; an extraction that answers true must have written exactly the
// declared size, and no extraction may write more than it.

#include "core/util/ZipFile.h"
#include "engine/core/Console.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        return true;
    }();
    (void)s_silenced;

    Quendle::Core::ZipFile::Limits limits;
    limits.MaxUncompressedSize = 8u * 1024 * 1024;
    const Quendle::Core::ZipFile zip(std::vector<std::uint8_t>(data, data + size), limits);
    for (const Quendle::Core::ZipFile::Entry& entry : zip.Entries()) {
        std::uint64_t written = 0;
        const bool ok = zip.Extract(entry, [&written](std::span<const std::uint8_t> chunk) {
            written += chunk.size();
            return true;
        });
        if (written > entry.UncompressedSize || (ok && written != entry.UncompressedSize))
            std::abort();
    }
    return 0;
}
