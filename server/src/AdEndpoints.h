#pragma once
// Our house adverts for the game's ad SDK, on plain HTTP beside the signed backend:
//   GET  /ads/v1/fill?format=banner|interstitial|rewardedvideo&placement=NAME
//        {"advert":{"id","format","placement","headline","body","action","link","image",
//        "imageType"}} or an error object: 509 no fill, 524 placement capped; a switched-on
//        load failure answers HTTP 503 with error 510.
//   GET  /ads/v1/image/FILE  the advert's image (only files an advert names)
//   POST /ads/v1/impression  {"advert","format","placement"}: records a shown advert and
//        answers {"capped":bool}; a switched-on show failure answers error CODE instead.
//   GET  /ads/v1/caps        {"capped":[placement...]}
// Adverts and per-placement caps (0: none) come from CONFIG/ads/ads.json; images from the
// same folder. The switches and the impressions live in DATA/ads.sqlite, so the "ads"
// admin subcommand can flip them beside a running server. Placement names are 1-64 of
// [A-Za-z0-9_-]; anything else is refused with 400. Thread-safe (one lock).

#include <iosfwd>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace Zindle::Server {

struct AdEndpoints {
    // Reads the adverts and opens the switch database; the reason on failure. A missing
    // ads.json is not a failure: every request then gets no fill.
    static std::optional<std::string> Configure(const std::string& configDir, const std::string& dataDir);
    static void Install(httplib::Server& server);

    // "zindle-server ads ...": shows and sets the switches. Returns the exit code.
    static int Admin(int argc, char** argv, std::ostream& out, std::ostream& err);
};

} // namespace Zindle::Server
