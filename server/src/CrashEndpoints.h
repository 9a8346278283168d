#pragma once
// The stand-in for the crash-report service: /crash/report stores one report the game
// wrote when it crashed and uploads at its next start. No session is needed (a crash may
// come before any login); the envelope is signed like every other path.
//
// The message holds "report" (the report's text, 1 byte to c_maxReportBytes), "created"
// (the client's seconds since the epoch) and optionally "keys", a flat object of text
// values (the crash keys), at most 64 members. Keys that look like credentials are dropped.
// Answers {"stored": ID}. ListReports prints one line per stored report ("ID<TAB>created
// <TAB>bytes<TAB>first line"), for the crash-reports admin command and tests.

#include "server/src/Endpoint.h"

#include <ostream>

namespace Zindle::Server {

struct CrashEndpoints {
    static constexpr std::size_t c_maxReportBytes = 256 * 1024;

    static void Register(EndpointTable& table);
    static bool CreateTables(Database& database);
    static int ListReports(BackendStore& store, std::ostream& out);
};

} // namespace Zindle::Server
