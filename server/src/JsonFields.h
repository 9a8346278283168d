#pragma once
// Typed, forgiving reads of members of a parsed request object, and the writer answers are
// built with. A read yields nothing when the member is missing or of another kind; texts
// are views into the parsed document and live as long as it does.

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zindle::Server {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

struct JsonFields {
    static std::optional<simdjson::dom::element> Member(simdjson::dom::object object, std::string_view key);
    static std::optional<std::string_view> Text(simdjson::dom::object object, std::string_view key);
    // Whole numbers only: integers, and floating values without a fraction inside the range.
    static std::optional<std::int64_t> Integer(simdjson::dom::object object, std::string_view key);
    static std::optional<bool> Bool(simdjson::dom::object object, std::string_view key);
    static std::optional<simdjson::dom::object> Object(simdjson::dom::object object, std::string_view key);
    static std::optional<simdjson::dom::array> Array(simdjson::dom::object object, std::string_view key);
    static std::optional<std::int64_t> Integer(simdjson::dom::element element);

    // A text as a JSON string, written as the game's writer writes it.
    static std::string Quoted(std::string_view text);
    static void WriteText(JsonWriter& writer, std::string_view text);
    // Copies an element as compact JSON, texts masked where MaskedMember says so.
    static void WriteMasked(JsonWriter& writer, simdjson::dom::element element);
    // Member names whose values are credentials: session ids, tokens, secrets.
    static bool MaskedMember(std::string_view name);
};

} // namespace Zindle::Server
