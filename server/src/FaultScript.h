#pragma once
// Scripted faults for testing clients against a misbehaving backend. Each rule names a path
// (or "*" for every path) and what to do with requests to it:
//   --delay PATH=MS    answer normally after MS milliseconds
//   --silent PATH      never answer (the connection stays open until the server stops)
//   --garbage PATH     answer 200 with a body that is not JSON (the request is not handled)
//   --status PATH=CODE answer the HTTP status CODE with an error object (not handled)
//   --error PATH=CODE  answer 200 with the backend error CODE (not handled)
// Immutable once parsed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Zindle::Server {

class FaultScript {
public:
    enum class Kind { Delay, Silent, Garbage, Status, Error };
    struct Rule {
        Kind kind;
        std::string path;
        std::int64_t value = 0;
    };

    // Adds the rule of one option ("--delay" and its argument); the reason when malformed.
    std::optional<std::string> Add(std::string_view option, std::string_view argument);
    static bool IsFaultOption(std::string_view option);

    // The delay for a path in milliseconds (0 for none).
    std::int64_t DelayFor(std::string_view path) const;
    // The first rule other than a delay that applies to the path.
    const Rule* FaultFor(std::string_view path) const;
    bool Empty() const { return m_rules.empty(); }
    const std::vector<Rule>& Rules() const { return m_rules; }

private:
    std::vector<Rule> m_rules;
};

} // namespace Zindle::Server
