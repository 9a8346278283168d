// zindle-server: the development backend. See CommandLine.cpp for the options.

#include "server/src/AdEndpoints.h"
#include "server/src/AdminCommands.h"
#include "server/src/AnalyticsEndpoints.h"
#include "server/src/CrashEndpoints.h"
#include "server/src/BackendService.h"
#include "server/src/BackendStore.h"
#include "server/src/CommandLine.h"
#include "server/src/HttpServer.h"
#include "server/src/PromoEndpoints.h"
#include "server/src/RemoteConfig.h"
#include "server/src/RequestLog.h"
#include "server/src/ServerSettings.h"
#include "server/src/SocialEndpoints.h"

#include <pthread.h>
#include <string_view>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

using namespace Zindle::Server;

namespace {

// Two codes let a calling script tell a failed run from a mistyped command line.
constexpr int c_exitFailure = 1;
constexpr int c_exitUsage = 2;

// Returns the exit code, so main can report and leave in one statement.
int Fail(const std::string& reason)
{
    std::fprintf(stderr, "zindle-server: %s\n", reason.c_str());
    return c_exitFailure;
}

std::string AdvertisedHost(const std::string& host)
{
    if (host == "0.0.0.0") {
        return "127.0.0.1";
    }
    if (host == "::") {
        return "::1";
    }
    return host;
}

} // namespace

int main(int argc, char** argv)
{
    // These subcommands take the raw arguments, so they must be picked out before
    // CommandLine::Parse sees them. They also return before main opens the store.
    if (argc > 1 && std::string_view(argv[1]) == "ads")
        return AdEndpoints::Admin(argc, argv, std::cout, std::cerr);
    if (argc > 1 && std::string_view(argv[1]) == "social")
        return SocialEndpoints::Admin(argc, argv, std::cout, std::cerr);
    if (argc > 1 && std::string_view(argv[1]) == "promo")
        return PromoEndpoints::Admin(argc, argv, std::cout, std::cerr);
    std::string error;
    const CommandLine line = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!error.empty()) {
        std::fprintf(stderr, "zindle-server: %s\nTry 'zindle-server --help'.\n", error.c_str());
        return c_exitUsage;
    }
    if (line.command == CommandLine::Command::Help) {
        std::fputs(CommandLine::HelpText().c_str(), stdout);
        return 0;
    }

    std::error_code fsError;
    // With an error code passed in, failures are reported there instead of thrown. A folder that
    // already exists is not an error.
    std::filesystem::create_directories(line.dataDir, fsError);
    if (fsError) {
        return Fail("cannot create the data folder " + line.dataDir + ": " + fsError.message());
    }
    // Replaces the folder's mode with owner-only access, dropping whatever group and others had.
    std::filesystem::permissions(line.dataDir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, fsError);
    BackendStore store;
    // The calls used this way return a text only when they fail, so an empty result means success.
    if (auto failure = store.Open(line.dataDir + "/backend.sqlite")) {
        return Fail("cannot open the database in " + line.dataDir + ": " + *failure);
    }
    // The one-shot commands need only the store. Running them before the configuration is read
    // lets them work even when it cannot be loaded.
    if (line.command == CommandLine::Command::Befriend) {
        return AdminCommands::Befriend(store, line.operands[0], line.operands[1], std::cout, std::cerr);
    }
    if (line.command == CommandLine::Command::Users) {
        return AdminCommands::Users(store, std::cout);
    }
    if (line.command == CommandLine::Command::AnalyticsReport) {
        return AnalyticsEndpoints::Report(store, std::cout);
    }
    if (line.command == CommandLine::Command::CrashReports) {
        return CrashEndpoints::ListReports(store, std::cout);
    }

    const std::string configDir = line.configDir.empty() ? std::string(ZINDLE_SERVER_CONFIG_DIR) : line.configDir;
    ServerSettings settings;
    if (auto failure = ServerSettings::Load(configDir, settings)) {
        return Fail(*failure);
    }
    // Comes after Load so that the command line wins over the file, and before the settings reach
    // the service.
    if (line.sessionTtl) {
        settings.sessionTtlSeconds = *line.sessionTtl;
    }
    RemoteConfig config;
    if (auto failure = RemoteConfig::Load(configDir, config)) {
        return Fail(*failure);
    }
    if (auto failure = AdEndpoints::Configure(configDir, line.dataDir)) {
        return Fail(*failure);
    }
    if (auto failure = SocialEndpoints::Configure(line.dataDir)) {
        return Fail(*failure);
    }
    if (auto failure = PromoEndpoints::Configure(configDir, line.dataDir)) {
        return Fail(*failure);
    }
    // Needs the loaded config, which it is handed here, and has to run before that config is moved
    // into the service.
    if (auto failure = PromoEndpoints::AddCampaign(configDir, line.campaign, config)) {
        return Fail(*failure);
    }
    RequestLog log;
    log.SetQuiet(line.quiet);
    // A log that cannot be opened is reported but does not stop the server.
    if (auto failure = log.Open(line.dataDir + "/zindle-server.log")) {
        std::fprintf(stderr, "zindle-server: %s\n", failure->c_str());
    }

    // Signals are taken by one thread with sigwait, so a stop never runs inside a handler.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must run before the stopper thread starts, because a new thread inherits the mask. A thread
    // that left these signals unblocked could receive one, and its default action would end the
    // process without Stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    // The config is moved from here and must not be used afterwards. The clock counts whole
    // seconds since 1970, the same unit as the session lifetime.
    BackendService service(store, settings, std::move(config), [] {
        using namespace std::chrono;
        return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    });
    HttpServer server(service, log, line.faults, line.maxBodyBytes);
    // Done before the stopper thread exists, so a failure can simply return. Leaving main with an
    // unjoined std::thread would terminate the program.
    const auto port = server.Bind(line.host, line.port);
    if (!port) {
        return Fail("cannot listen on " + line.host + ":" + std::to_string(line.port));
    }
    const std::string baseUrl = HttpServer::BaseUrl(AdvertisedHost(line.host), *port);
    // Set before Run, so the address is in place when the first request is served.
    service.SetBaseUrl(baseUrl);

    // The server is captured by reference, which holds because the thread is joined before main
    // returns.
    std::thread stopper([&server, signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    });

    std::printf("listening on %s\n", baseUrl.c_str());
    // Output to a pipe is held in a buffer, and Run does not return until the server ends. Without
    // the flush, a program waiting for this line would not see it.
    std::fflush(stdout);
    log.Write("zindle-server " ZINDLE_VERSION " listening on " + baseUrl + ", data in " + line.dataDir
              + ", configuration from " + configDir + ", sessions last " + std::to_string(settings.sessionTtlSeconds)
              + " s" + (line.faults.Empty() ? "" : ", with scripted faults"));
    const bool served = server.Run();
    // If Run ended by itself, the stopper is still blocked in sigwait and join would wait forever.
    // This signal wakes it, so Stop may be called after Run has returned.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    log.Write(served ? "zindle-server stopped" : "zindle-server could not serve");
    return served ? 0 : c_exitFailure;
}
