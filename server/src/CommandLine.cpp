/*
 * Parses the arguments in one pass from left to right. The first word may pick an admin command;
 * otherwise the line is for serving, and only then are the network, limit and fault options
 * accepted. The caller's error string is both the result channel and the stop signal: the loop
 * runs only while it is empty, so the caller must pass it in empty and look at it before using the
 * returned value. Operand counts are checked after the loop, and the data directory is filled in
 * last.
 */
#include "server/src/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace Zindle::Server {

namespace {

// Accepts the text only if all of it is one decimal number that fits T. Unlike strtol, from_chars
// skips no leading blanks and takes no plus sign, and for an unsigned T it refuses a minus sign as
// well.
template <typename T>
bool ParseNumber(const std::string& text, T& value)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The pointer test refuses trailing text: "80x" parses as 80 but stops before the end. The
    // value has already been written by then, so callers must go by the returned bool.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace

std::string CommandLine::DefaultDataDir()
{
    // A relative or empty XDG_DATA_HOME is ignored, so this branch cannot yield a directory that
    // depends on where the server was started.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::string(xdg) + "/zindle-server";
    }
    const char* home = std::getenv("HOME");
    // Without a usable HOME the path starts at ".", which puts the data below the working
    // directory.
    return std::string(home && *home ? home : ".") + "/.local/share/zindle-server";
}

std::string CommandLine::HelpText()
{
    return R"(usage: zindle-server [OPTIONS]
       zindle-server befriend [--data-dir DIR] USER USER
       zindle-server users [--data-dir DIR]
       zindle-server analytics-report [--data-dir DIR]
       zindle-server crash-reports [--data-dir DIR]
       zindle-server social add|befriend|accounts|expire|posts ... [--data-dir DIR]
       zindle-server ads|promo [--data-dir DIR] [SWITCHES] (see --help after them)

The development backend of Zindle: the game's signed JSON protocol over HTTP, with its
users, friends, devices, leaderboards and inboxes in DIR/backend.sqlite. On start it prints
one line "listening on http://HOST:PORT" to stdout; every request is logged to stderr and
to DIR/zindle-server.log, with session ids, tokens and secrets masked.

Options:
  --port N            port to listen on; 0 picks a free one (default 8080)
  --host HOST         address to listen on (default 127.0.0.1)
  --data-dir DIR      where the database and the log live
                      (default $XDG_DATA_HOME/zindle-server or ~/.local/share/zindle-server)
  --config-dir DIR    server.json (key, secret, signing mask, boards), resources/ and
                      payloads/ of the remote configuration (default: the repository's
                      server/config)
  --campaign NAME     also serve the campaign authored in CONFIG/campaigns/NAME (its
                      resources/ and payloads/), e.g. "test"
  --session-ttl S     lifetime of a login session in seconds (default from server.json)
  --max-body BYTES    largest request body accepted (default 1048576); larger ones get 413
  --quiet             log to the file only
  --help              this text

Scripted faults, for testing clients (PATH is a request path such as /leaderboards/get,
or * for every path; each option may be repeated):
  --delay PATH=MS     answer after MS milliseconds
  --silent PATH       never answer
  --garbage PATH      answer 200 with a body that is not JSON
  --status PATH=CODE  answer HTTP status CODE (with an error object)
  --error PATH=CODE   answer 200 with the backend error CODE
Faulted requests other than delayed ones are not carried out.

Admin commands (they work beside a running server):
  befriend A B        make two users friends; A and B are user ids or aliases
  users               list users: id, alias, primary login type, friends, created (UTC)
  analytics-report    count the stored analytics events by name
  crash-reports       list the stored crash reports: id, created, bytes, first line, keys

Exit codes: 0 success, 1 failure (database, configuration, port), 2 bad usage.
)";
}

// On an error the returned object is only partly filled, with whatever was read before the faulty
// argument.
CommandLine CommandLine::Parse(const std::vector<std::string>& arguments, std::string& error)
{
    CommandLine line;
    std::size_t i = 0;
    if (!arguments.empty() && (arguments[0] == "befriend" || arguments[0] == "users")) {
        line.command = arguments[0] == "befriend" ? Command::Befriend : Command::Users;
        i = 1;
    } else if (!arguments.empty() && (arguments[0] == "analytics-report" || arguments[0] == "crash-reports")) {
        line.command = arguments[0] == "analytics-report" ? Command::AnalyticsReport : Command::CrashReports;
        i = 1;
    }
    // Takes the argument after the option and moves i onto it, so the loop's own increment then
    // steps past the value. The next argument is taken whatever it looks like, even if it begins
    // with a dash. Null means that error has been set.
    auto value = [&](const std::string& option) -> const std::string* {
        if (i + 1 >= arguments.size()) {
            error = option + " needs a value";
            return nullptr;
        }
        return &arguments[++i];
    };
    for (; i < arguments.size() && error.empty(); ++i) {
        const std::string& argument = arguments[i];
        // Returns at once, so "befriend --help" is not refused for its missing users. Arguments
        // after it are not looked at, and dataDir may still be empty.
        if (argument == "--help" || argument == "-h") {
            line.command = Command::Help;
            return line;
        }
        // Stands before the split by command because serving and the admin commands share it.
        if (argument == "--data-dir") {
            if (const auto* dir = value(argument)) {
                line.dataDir = *dir;
            }
        } else if (line.command != Command::Serve) {
            // For admin commands a lone "-" or an empty argument counts as an operand.
            if (!argument.empty() && argument[0] == '-' && argument != "-") {
                error = "unknown option " + argument + " for this command";
            } else {
                line.operands.push_back(argument);
            }
        } else if (argument == "--port") {
            // The null test keeps the "needs a value" message from being overwritten. The range
            // test is needed because 70000 fits an int.
            if (const auto* text = value(argument); text && (!ParseNumber(*text, line.port) || line.port < 0 || line.port > 65535)) {
                error = "--port needs a number from 0 to 65535";
            }
        } else if (argument == "--host") {
            if (const auto* text = value(argument)) {
                line.host = *text;
            }
        } else if (argument == "--config-dir") {
            if (const auto* text = value(argument)) {
                line.configDir = *text;
            }
        } else if (argument == "--campaign") {
            if (const auto* text = value(argument)) {
                line.campaign = *text;
            }
        } else if (argument == "--session-ttl") {
            // Parsed into a local so that sessionTtl stays unset unless a valid number was given.
            std::int64_t ttl = 0;
            if (const auto* text = value(argument)) {
                if (!ParseNumber(*text, ttl) || ttl <= 0) {
                    error = "--session-ttl needs a positive number of seconds";
                } else {
                    line.sessionTtl = ttl;
                }
            }
        } else if (argument == "--max-body") {
            // The target is unsigned, so "-5" already fails to parse and only zero needs its own
            // test.
            if (const auto* text = value(argument); text && (!ParseNumber(*text, line.maxBodyBytes) || line.maxBodyBytes == 0)) {
                error = "--max-body needs a positive number of bytes";
            }
        } else if (argument == "--quiet") {
            line.quiet = true;
        } else if (FaultScript::IsFaultOption(argument)) {
            if (const auto* text = value(argument)) {
                if (auto failure = line.faults.Add(argument, *text)) {
                    error = *failure;
                }
            }
        } else {
            error = "unknown argument " + argument;
        }
    }
    // These checks run only without an earlier error, so the first problem found is the one
    // reported.
    if (error.empty() && line.command == Command::Befriend && line.operands.size() != 2) {
        error = "befriend needs two users (ids or aliases)";
    }
    if (error.empty() && line.command == Command::Users && !line.operands.empty()) {
        error = "users takes no arguments";
    }
    if (error.empty() && (line.command == Command::AnalyticsReport || line.command == Command::CrashReports)
        && !line.operands.empty()) {
        // Reading arguments[0] is valid here, since these commands are only ever chosen from it.
        error = arguments[0] + " takes no arguments";
    }
    if (line.dataDir.empty()) {
        line.dataDir = DefaultDataDir();
    }
    return line;
}

} // namespace Zindle::Server
