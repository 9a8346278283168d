/*
 * Cuts a request body into its message, key and hash without rewriting the message. Split finds
 * the last key mark, parses what follows it, builds the same text again from the parsed values and
 * accepts the body only if both are identical.
 */
#include "server/src/SignedEnvelope.h"

#include "server/src/JsonFields.h"

#include <simdjson.h>

namespace Zindle::Server {

namespace {
constexpr std::string_view c_prefix = R"({"msg":)";
constexpr std::string_view c_keyMark = R"(,"key":)";
} // namespace

bool SignedEnvelope::LooksSigned(std::string_view body)
{
    return body.starts_with(c_prefix);
}

std::optional<SignedEnvelope> SignedEnvelope::Split(std::string_view body)
{
    if (!LooksSigned(body)) {
        return std::nullopt;
    }
    // Inside M a quote in a text is escaped, so the last unescaped ,"key": is the envelope's.
    const std::size_t mark = body.rfind(c_keyMark);
    // The prefix is 7 bytes long, so a mark at 7 would mean an empty message; that is refused as
    // well.
    if (mark == std::string_view::npos || mark <= c_prefix.size()) {
        return std::nullopt;
    }
    const std::string_view suffix = body.substr(mark);

    // The suffix begins with a comma. Replacing it with a brace turns ,"key":"a","hash":"b"} into
    // the complete object {"key":"a","hash":"b"}.
    std::string tail = "{";
    tail.append(suffix.substr(1));
    simdjson::dom::parser parser;
    simdjson::dom::object fields;
    if (parser.parse(tail).get_object().get(fields) != simdjson::SUCCESS || fields.size() != 2) {
        return std::nullopt;
    }
    const auto key = JsonFields::Text(fields, "key");
    const auto hash = JsonFields::Text(fields, "hash");
    if (!key || !hash) {
        return std::nullopt;
    }
    SignedEnvelope envelope;
    envelope.key = std::string(*key);
    envelope.hash = std::string(*hash);
    const std::string rebuilt = std::string(c_keyMark) + JsonFields::Quoted(envelope.key) + R"(,"hash":)"
        + JsonFields::Quoted(envelope.hash) + "}";
    // Parsing alone would also accept blanks, another order of members or other escapes; this
    // comparison refuses them.
    if (rebuilt != suffix) {
        return std::nullopt;
    }
    envelope.message = body.substr(c_prefix.size(), mark - c_prefix.size());
    return envelope;
}

} // namespace Zindle::Server
