/*
 * Carries out two admin subcommands on a BackendStore and gives back a process exit code. Befriend
 * turns both texts into user ids through ResolveUser before it writes anything; Users walks the
 * loaded records and prints them as tab-separated lines. Alias text reaches a stream only through
 * Printable.
 */
#include "server/src/AdminCommands.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <ostream>

namespace Zindle::Server {

namespace {

// Aliases are players' own texts: control characters are shown escaped, never sent to the
// terminal as they are.
std::string Printable(const std::string& text)
{
    std::string shown;
    // The unsigned type keeps bytes of 0x80 and above, as in UTF-8 text, out of the < 0x20 test. A
    // tab becomes \x09, so an alias cannot split a column in Users.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else {
            shown.push_back(static_cast<char>(c));
        }
    }
    return shown;
}

} // namespace

std::optional<std::int64_t> AdminCommands::ResolveUser(BackendStore& store, const std::string& text,
                                                       std::string& error)
{
    std::int64_t id = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), id);
    // A text counts as an id only if the whole of it is a number and that user exists: "12ab"
    // stops at 'a' and a number out of range fails, and both are then tried as aliases.
    if (parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() && store.LoadUser(id)) {
        return id;
    }
    const auto matches = store.FindUsersByAlias(text);
    if (matches.size() == 1) {
        return matches.front();
    }
    error = matches.empty() ? "no user has the id or alias \"" + Printable(text) + "\""
                            : "the alias \"" + Printable(text) + "\" names " + std::to_string(matches.size())
            + " users; use the user id";
    return std::nullopt;
}

int AdminCommands::Befriend(BackendStore& store, const std::string& a, const std::string& b, std::ostream& out,
                            std::ostream& err)
{
    std::string error;
    const auto first = ResolveUser(store, a, error);
    // The second text is resolved only after the first succeeded, so error still holds the message
    // about the one that failed.
    const auto second = first ? ResolveUser(store, b, error) : std::nullopt;
    if (!first || !second) {
        err << "zindle-server: " << error << "\n";
        return 1;
    }
    if (*first == *second) {
        err << "zindle-server: a user cannot befriend themselves\n";
        return 1;
    }
    if (!store.Befriend(*first, *second)) {
        err << "zindle-server: cannot store the friendship: " << store.Db().LastError() << "\n";
        return 1;
    }
    out << "users " << *first << " and " << *second << " are friends\n";
    return 0;
}

int AdminCommands::Users(BackendStore& store, std::ostream& out)
{
    out << "id\talias\tlogin\tfriends\tcreated\n";
    for (const auto& user : store.AllUsers()) {
        // The dash stays for a user without a primary login, so the line keeps its five columns.
        std::string login = "-";
        for (const auto& service : user.services) {
            if (service.primary) {
                login = service.type;
            }
        }
        const std::time_t created = static_cast<std::time_t>(user.createdAt);
        std::tm utc{};
        gmtime_r(&created, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);
        out << user.id << "\t" << Printable(user.alias) << "\t" << Printable(login) << "\t"
            << store.Friends(user.id).size() << "\t" << stamp << "\n";
    }
    return 0;
}

} // namespace Zindle::Server
