#pragma once
// The admin subcommands, run against the database file directly (beside a running server:
// SQLite serialises the writers). Output goes to the given streams; the result is the
// process exit code (0 done, 1 failed).

#include "server/src/BackendStore.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace Zindle::Server {

struct AdminCommands {
    // Makes two users friends; each is a user id or an alias that names exactly one user.
    static int Befriend(BackendStore& store, const std::string& a, const std::string& b, std::ostream& out,
                        std::ostream& err);
    // One line per user: id, alias, primary login type, number of friends, creation time.
    static int Users(BackendStore& store, std::ostream& out);

    static std::optional<std::int64_t> ResolveUser(BackendStore& store, const std::string& text, std::string& error);
};

} // namespace Zindle::Server
