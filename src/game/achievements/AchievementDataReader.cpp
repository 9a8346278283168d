/*
 * Turns XML text into a list of shared, read-only achievement definitions. Read parses the whole
 * text with pugixml, then walks the root's children in order and hands each definition element to
 * ReadDefinition, which converts the trimmed child texts through ReadInt and ReadBool. A fault in
 * a field comes back as text, and Read logs it and goes on to the next element, so one bad
 * definition does not stop the others. The helpers share no state; the set of ids already taken
 * lives inside one Read call.
 */
#include "game/achievements/AchievementDataReader.h"

#include "engine/core/Console.h"

#include <pugixml.hpp>

#include <charconv>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

namespace {

using AchievementData = AchievementsModel::AchievementData;
using AchievementType = AchievementsModel::AchievementType;

constexpr std::string_view c_definitionElement = "AchievementData";


// Returns a view into the caller's text, not a copy, so it is valid only as long as that text. For
// "  a b " the first kept index is 2 and the last is 4, which gives the three characters "a b";
// inner spaces stay.
std::string_view Trim(std::string_view text)
{
    constexpr std::string_view c_space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(c_space);
    // Text of nothing but white space has no first character to keep; without this return, substr
    // would be called with npos and throw.
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(c_space);
    return text.substr(first, last - first + 1);
}

// An empty text is a valid 0, while nullopt means that the text is not a number. Expects trimmed
// text, because from_chars does not skip leading spaces.
std::optional<std::int32_t> ReadInt(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    // from_chars accepts a leading minus but no plus, so "+12" is parsed as "12".
    if (text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // All of the text has to be used up: "12a" stops at the 'a' and is refused, and 2147483648 is
    // refused as out of range instead of wrapping.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Empty text counts as false, and letter case does not matter, so "TRUE" is true. Anything else,
// such as "1" or "yes", gives nullopt.
std::optional<bool> ReadBool(std::string_view text)
{
    // Lowers only the ASCII letters of `a`, so `b` must already be in lower case.
    auto equalsIgnoringCase = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            const char lower = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
            if (lower != b[i]) {
                return false;
            }
        }
        return true;
    };
    if (text.empty() || equalsIgnoringCase(text, "false")) {
        return false;
    }
    if (equalsIgnoringCase(text, "true")) {
        return true;
    }
    return std::nullopt;
}

// Fills `data` from one <AchievementData> element; the text of the first faulty field when
// it cannot be read.
std::optional<std::string> ReadDefinition(const pugi::xml_node& node, AchievementData& data, std::string_view source)
{
    // Writes the field only when the text parses, so a faulty number leaves the default in place.
    const auto readInt = [](std::string_view text, std::int32_t& field) {
        const std::optional<std::int32_t> value = ReadInt(text);
        if (value) {
            field = *value;
        }
        return value.has_value();
    };

    for (const pugi::xml_node& child : node.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        // Both views point into the parsed document, which Read keeps alive during this call. An
        // element without text gives an empty string here.
        const std::string_view name = child.name();
        const std::string_view text = Trim(child.text().get());
        bool ok = true;
        if (name == "id") {
            data.id = text;
        } else if (name == "type") {
            const std::optional<AchievementType> type = AchievementsModel::AchievementTypeFromName(text);
            ok = type.has_value();
            if (ok) {
                data.type = *type;
            }
        } else if (name == "prerequisite") {
            data.prerequisite = text;
        } else if (name == "secret") {
            const std::optional<bool> secret = ReadBool(text);
            ok = secret.has_value();
            data.secret = secret.value_or(false);
        } else if (name == "integer_data") {
            ok = readInt(text, data.integer_data);
        } else if (name == "string_data") {
            data.string_data = text;
        } else if (name == "points_reward") {
            ok = readInt(text, data.points_reward);
        } else if (name == "tier") {
            ok = readInt(text, data.tier);
        } else if (name == "max_tier") {
            ok = readInt(text, data.max_tier);
        } else if (name == "name_string_id") {
            data.name_string_id = text;
        } else if (name == "incomplete_string_id") {
            data.incomplete_string_id = text;
        } else if (name == "complete_string_id") {
            data.complete_string_id = text;
        } else if (name == "gpg_id") {
            data.gpg_id = text;
        } else {
            Engine::Console::Warning("Achievements: " + std::string(source) + " has an unknown element <" +
                                     std::string(name) + "> in a definition; it is skipped");
        }
        // Stops at the first fault, leaving the fields after it unread. The returned text, for
        // example "tier 'x'", is put into the log line by Read.
        if (!ok) {
            return std::string(name) + " '" + std::string(text) + "'";
        }
    }
    return std::nullopt;
}

} // namespace

AchievementDataReader::Result AchievementDataReader::Read(std::string_view xml, std::string_view source)
{
    Result result;
    pugi::xml_document document;
    // The default options expand only the predefined and numeric character references; a
    // document type declaration is skipped, never followed.
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size(), pugi::parse_default,
                                                               pugi::encoding_utf8);
    const pugi::xml_node root = document.document_element();
    if (!parsed || !root) {
        result.ok = false;
        result.error = parsed ? std::string("the document has no root element")
                              : std::string(parsed.description()) + " at offset " + std::to_string(parsed.offset);
        Engine::Console::Error("Achievements: " + std::string(source) + " cannot be read (" + result.error +
                               "); no achievements are defined");
        return result;
    }

    std::set<std::string, std::less<>> ids;
    int position = 0;
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        if (std::string_view(node.name()) != c_definitionElement) {
            Engine::Console::Warning("Achievements: " + std::string(source) + " has an unknown element <" +
                                     node.name() + "> among the definitions; it is skipped");
            continue;
        }
        // Counts rejected definitions too, from 1, so the number in a log line matches the
        // element's place among the definitions in the document.
        ++position;
        AchievementData data;
        const std::optional<std::string> fault = ReadDefinition(node, data, source);
        // Built after ReadDefinition so that it can show the id. The id is empty here if the fault
        // came before the id element.
        const std::string where = "definition " + std::to_string(position) + " ('" + data.id + "') of " +
                                  std::string(source);
        if (fault) {
            Engine::Console::Error("Achievements: " + where + " has an unreadable " + *fault + "; it is left out");
            continue;
        }
        if (data.id.empty()) {
            Engine::Console::Error("Achievements: " + where + " has no id; it is left out");
            continue;
        }
        // The first definition with an id wins. The id is recorded only after the fault and empty
        // checks, so an unreadable definition does not claim its id and a later readable one with
        // the same id is still accepted.
        if (!ids.insert(data.id).second) {
            Engine::Console::Error("Achievements: " + where + " repeats an earlier id; it is left out");
            continue;
        }
        result.definitions.push_back(std::make_shared<const AchievementData>(std::move(data)));
    }
    return result;
}
