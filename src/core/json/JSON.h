#pragma once
// The one JSON component: reads UTF-8 JSON into JSONValue documents and writes documents
// back as UTF-8 JSON with exactly fixed bytes (the backend signs what is written).
//
// Reading is tolerant and never fails as a whole except where noted: a container that
// cannot be made sense of becomes null, and no error escapes Deserialise for any input.
// Writing fails as a value (an empty optional, with a console error) on text that cannot be
// written: a broken surrogate pair, bytes that are not UTF-8, nesting deeper than
// c_maxDepth, or output past the largest byte array.
//
// Threads: reading may happen on any thread. Each thread writes into its own reused buffer;
// the formatting state of a write is per thread as well.

#include "core/json/JSONValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Core {

class JSON {
public:
    class Parser;
    class Serialiser;

    // The deepest nesting of arrays and objects either direction accepts.
    static constexpr int32_t c_maxDepth = 512;

    // Reads one value from UTF-8 JSON bytes and ignores whatever follows it. Empty or
    // blank input gives null.
    static JSONValue Deserialise(std::span<const uint8_t> bytes);
    static JSONValue Deserialise(std::string_view text);

    // Writes value as JSON. Formatting adds line feeds and tabs; disabling re-encoding
    // writes non-ASCII text as raw UTF-8 instead of \u escapes.
    static std::optional<std::vector<uint8_t>> SerialiseToUtf8(
        const JSONValue& value, bool applyFormatting = false, bool disableCharacterReEncoding = false);
    static std::optional<std::string> Serialise(
        const JSONValue& value, bool applyFormatting = false, bool disableCharacterReEncoding = false);

    static constexpr std::array<uint8_t, 5> s_falseToken { 'f', 'a', 'l', 's', 'e' };
    static constexpr std::array<uint8_t, 4> s_trueToken { 't', 'r', 'u', 'e' };
    static constexpr std::array<uint8_t, 4> s_nullToken { 'n', 'u', 'l', 'l' };

    // Indentation depth and formatting flag of the write in progress on this thread; both
    // are reset at the start of every write.
    static thread_local int32_t s_indentLevel;
    static thread_local bool s_applyFormatting;
};

} // namespace Quendle::Core
