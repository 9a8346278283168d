#pragma once
// Our own cross-promotion for the game, on plain HTTP beside the signed backend:
//   GET /services/xpromo/xpromo/?games[]=NAME&last_id=N&...
//        {"ResponseObject":{"id":N,"url":"BASE/services/xpromo/page/N"}}: the next authored
//        promotion after the one last closed (last_id), or an error object (HTTP 400 for a
//        missing or malformed game name, 404 when none is authored).
//   GET /services/xpromo/page/N        the promotion's page (HTML)
//   GET /services/xpromo/moregames/play?games=NAME   the more-games page (HTML)
// Promotions come from CONFIG/promo/promo.json ({"promotions":[{"id","file"}], "sponsors":
// [{"id","file"}]}: a sponsor's page is served but never promoted) with their pages in the
// same folder. A switch in DATA/promo-mode, set by the "promo" admin
// subcommand beside a running server, makes the answers misbehave for testing clients:
// "fail" answers the request with HTTP 503, "down" answers it but every page with 503,
// "offsite" names a page on a host the game does not trust, "empty" answers {}; "up" (the
// default) behaves. Thread-safe (one lock).
//
// A campaign (a remote-configuration resource with its payload, for tests and demos) is
// authored under CONFIG/campaigns/NAME/ like the configuration itself (resources/ and
// payloads/); AddCampaign serves it beside the rest.

#include <iosfwd>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace Zindle::Server {

class RemoteConfig;

struct PromoEndpoints {
    // Reads the promotions; the reason on failure. A missing promo.json is not a failure:
    // every request then finds nothing to promote.
    static std::optional<std::string> Configure(const std::string& configDir, const std::string& dataDir);
    static void Install(httplib::Server& server);
    // Adds the resources of CONFIG/campaigns/NAME to `config`; nothing for an empty name.
    static std::optional<std::string> AddCampaign(const std::string& configDir, const std::string& name,
                                                  RemoteConfig& config);

    // "zindle-server promo [--data-dir DIR] [up|fail|down|offsite|empty]": shows, then sets,
    // the switch. Returns the exit code.
    static int Admin(int argc, char** argv, std::ostream& out, std::ostream& err);
};

} // namespace Zindle::Server
