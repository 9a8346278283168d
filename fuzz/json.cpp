// Reads arbitrary bytes as JSON, writes the document back in both modes and reads the
// output again. Nothing may crash, hang or throw; a document the writer accepts must read
// back without failing. The reader must also give exactly the document the reference reader
// (the reader before its speed-up) gives.

#include "core/json/JSON.h"
#include "engine/core/Console.h"
#include "tests/core/json/ReferenceJSONReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_silenced = [] {
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) { });
        return true;
    }();
    (void)s_silenced;

    using Quendle::Core::JSON;
    const Quendle::Core::JSONValue document = JSON::Deserialise(std::span<const uint8_t>(data, size));
    const Quendle::Core::JSONValue reference = Quendle::Core::JSONReference::Reader::Parse(std::span<const uint8_t>(data, size));
    if (!Quendle::Core::JSONReference::SameDocument(document, reference)) {
        std::abort();
    }
    for (const bool raw : { false, true }) {
        for (const bool formatted : { false, true }) {
            const std::optional<std::vector<uint8_t>> written = JSON::SerialiseToUtf8(document, formatted, raw);
            if (written) {
                JSON::Deserialise(std::span<const uint8_t>(*written));
            }
        }
    }
    return 0;
}
