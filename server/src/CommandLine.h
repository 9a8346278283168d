#pragma once
// The zindle-server command line: serving options, fault rules and the admin subcommands
// ("befriend A B", "users"), with the help text. Parsing never exits; the caller turns the
// result into an exit code (0 success, 1 failure at run time, 2 bad usage).

#include "server/src/FaultScript.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zindle::Server {

struct CommandLine {
    enum class Command { Serve, Befriend, Users, AnalyticsReport, CrashReports, Help };

    Command command = Command::Serve;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string dataDir;
    std::string configDir;
    std::string campaign; // a campaign of CONFIG/campaigns to serve beside the configuration
    std::optional<std::int64_t> sessionTtl;
    std::size_t maxBodyBytes = 1024 * 1024;
    bool quiet = false;
    FaultScript faults;
    std::vector<std::string> operands; // befriend's two users

    // The parsed command line, or the reason it is malformed.
    static CommandLine Parse(const std::vector<std::string>& arguments, std::string& error);
    static std::string HelpText();
    // $XDG_DATA_HOME/zindle-server, else ~/.local/share/zindle-server.
    static std::string DefaultDataDir();
};

} // namespace Zindle::Server
