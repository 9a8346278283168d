#pragma once
// Reading helpers shared by the loaders of authored files (scenes, templates, animator
// graphs, clips). Internal to engine/assets.
//
// Every helper takes the JSON path of the value it reads ("root.children[2].name") and
// reports a fault by throwing AuthoredError with that path; the loaders catch it at their
// boundary and answer the message as a value, so nothing escapes to callers.

#include <simdjson.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::Authored {

struct AuthoredError {
    std::string path;
    std::string what;
};

[[noreturn]] void Fail(std::string path, std::string what);

std::string Member(const std::string& path, std::string_view key);
std::string Index(const std::string& path, std::size_t index);

// Parses `text` (a whole file); malformed JSON fails at the top.
simdjson::dom::element Parse(simdjson::dom::parser& parser, std::string_view text);

simdjson::dom::object AsObject(simdjson::dom::element value, const std::string& path);
simdjson::dom::array AsArray(simdjson::dom::element value, const std::string& path);
std::string_view AsString(simdjson::dom::element value, const std::string& path);
bool AsBool(simdjson::dom::element value, const std::string& path);
// A finite number.
float AsFloat(simdjson::dom::element value, const std::string& path);
// A whole number in the 32-bit range.
int AsInt(simdjson::dom::element value, const std::string& path);
// `count` numbers as an array.
std::array<float, 4> AsFloats(simdjson::dom::element value, const std::string& path, std::size_t count);

std::optional<simdjson::dom::element> Find(simdjson::dom::object object, std::string_view key);
// Fails on any key not in `allowed`, so a misspelt key never passes silently.
void OnlyKeys(simdjson::dom::object object, const std::string& path, std::initializer_list<std::string_view> allowed);

} // namespace Engine::Authored
