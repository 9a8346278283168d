/*
 * Forwards reading to the Parser and writing to the Serialiser, converting between text and bytes
 * on the way.
 */
#include "core/json/JSON.h"

#include "core/json/JSONParser.h"
#include "core/json/JSONSerialiser.h"

namespace Quendle::Core {

// Static thread_local members need this definition outside the class; each thread gets its own
// copy, starting at these values.
thread_local int32_t JSON::s_indentLevel = 0;
thread_local bool JSON::s_applyFormatting = false;

JSONValue JSON::Deserialise(std::span<const uint8_t> bytes)
{
    return Parser::Parse(bytes);
}

JSONValue JSON::Deserialise(std::string_view text)
{
    // The span views the caller's characters without copying them, so text must stay valid until
    // Parse returns.
    return Parser::Parse(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<uint8_t>> JSON::SerialiseToUtf8(
    const JSONValue& value, bool applyFormatting, bool disableCharacterReEncoding)
{
    return Serialiser::Serialise(value, applyFormatting, disableCharacterReEncoding);
}

std::optional<std::string> JSON::Serialise(const JSONValue& value, bool applyFormatting, bool disableCharacterReEncoding)
{
    std::optional<std::vector<uint8_t>> bytes = Serialiser::Serialise(value, applyFormatting, disableCharacterReEncoding);
    // An empty optional marks a failed write and is passed on, which keeps it distinct from an
    // empty string.
    if (!bytes) {
        return std::nullopt;
    }
    // The writer only produces well-formed UTF-8, so decoding is a copy.
    return std::string(bytes->begin(), bytes->end());
}

} // namespace Quendle::Core
