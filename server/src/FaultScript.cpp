/*
 * Turns command-line fault options into an ordered list of rules and looks them up by request
 * path. Add validates one option and appends its rule, so the order of the calls is the order of
 * the rules. DelayFor sums the matching delays, while FaultFor stops at the first match of another
 * kind, so one path can be both delayed and faulted.
 */
#include "server/src/FaultScript.h"

#include <charconv>

namespace Zindle::Server {

namespace {

// Paths are compared whole, not by prefix: a rule for "/inbox" does not apply to "/inbox/get".
bool Applies(const FaultScript::Rule& rule, std::string_view path)
{
    return rule.path == "*" || rule.path == path;
}

} // namespace

bool FaultScript::IsFaultOption(std::string_view option)
{
    return option == "--delay" || option == "--silent" || option == "--garbage" || option == "--status"
        || option == "--error";
}

std::optional<std::string> FaultScript::Add(std::string_view option, std::string_view argument)
{
    Rule rule{Kind::Delay, std::string(argument), 0};
    const bool valued = option == "--delay" || option == "--status" || option == "--error";
    if (option == "--delay") {
        rule.kind = Kind::Delay;
    } else if (option == "--silent") {
        rule.kind = Kind::Silent;
    } else if (option == "--garbage") {
        rule.kind = Kind::Garbage;
    } else if (option == "--status") {
        rule.kind = Kind::Status;
    } else if (option == "--error") {
        rule.kind = Kind::Error;
    } else {
        return "unknown fault option " + std::string(option);
    }
    if (valued) {
        // Splitting at the last '=' lets the path itself contain one: "/a=b=250" gives the path
        // "/a=b" and the value 250.
        const std::size_t equals = argument.rfind('=');
        if (equals == std::string_view::npos) {
            return std::string(option) + " needs PATH=NUMBER";
        }
        rule.path = std::string(argument.substr(0, equals));
        const std::string_view number = argument.substr(equals + 1);
        const auto parsed = std::from_chars(number.data(), number.data() + number.size(), rule.value);
        // Parsing must also reach the end of the text, so "250ms" is refused, as are an empty
        // number, a negative one and one past 64 bits.
        if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || rule.value < 0) {
            return std::string(option) + ": " + std::string(number) + " is not a number";
        }
        if (rule.kind == Kind::Status && (rule.value < 100 || rule.value > 599)) {
            return "--status needs an HTTP status from 100 to 599";
        }
    }
    if (rule.path.empty() || (rule.path != "*" && rule.path.front() != '/')) {
        return std::string(option) + ": the path must start with '/' or be '*'";
    }
    m_rules.push_back(std::move(rule));
    return std::nullopt;
}

std::int64_t FaultScript::DelayFor(std::string_view path) const
{
    std::int64_t delay = 0;
    for (const auto& rule : m_rules) {
        if (rule.kind == Kind::Delay && Applies(rule, path)) {
            delay += rule.value;
        }
    }
    return delay;
}

const FaultScript::Rule* FaultScript::FaultFor(std::string_view path) const
{
    for (const auto& rule : m_rules) {
        if (rule.kind != Kind::Delay && Applies(rule, path)) {
            return &rule;
        }
    }
    return nullptr;
}

} // namespace Zindle::Server
