/*
 * Serves house adverts over HTTP and counts the ones shown. Configure loads the catalogue and
 * opens the database into globals, and the routes from Install refuse requests until that has
 * happened. A client asks for a fill, fetches the image and then posts an impression; the stored
 * impressions drive both the caps and the turn-taking between adverts. The switches are read again
 * for each fill, impression and caps request, so a change that Admin writes to the same database
 * file works without a restart.
 */
#include "server/src/AdEndpoints.h"

#include "server/src/CommandLine.h"
#include "server/src/Database.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

namespace Zindle::Server {

namespace {

constexpr const char* c_json = "application/json";
// These three codes travel in the error body. No fill and capped come with HTTP status 200, so a
// client has to look at the body and not just the status.
constexpr int c_noFill = 509;
constexpr int c_loadFailure = 510;
constexpr int c_capped = 524;
// 2,097,152 bytes; an image of exactly that size is still served.
constexpr std::size_t c_maxImageBytes = 2 * 1024 * 1024;

// The link and banner may be empty. An advert with no formats is kept, but no fill request will
// ever choose it.
struct Advert {
    std::string id;
    std::vector<std::string> formats;
    std::string headline, body, action, link, banner, image;
};

// The adverts keep the order of the file, which is also the order in which they take turns. The
// transparent comparison lets caps be searched with a string_view without building a string.
struct AdCatalogue {
    std::vector<Advert> adverts;
    std::map<std::string, std::int64_t, std::less<>> caps;
    std::string folder;
};

// The defaults hold for a switch that has no row in the database. An empty optional means "off",
// which differs from a stored 0: see Capped.
struct Switches {
    bool fill = true;
    bool loadFailure = false;
    std::optional<int> showFailure;
    std::optional<std::int64_t> cap;
};

// The server runs handlers on several threads, while the catalogue and the single database
// connection with its statements are shared. Capped does not lock by itself, so request handlers
// must hold this before calling it.
std::mutex g_mutex;
AdCatalogue g_catalogue;
// Null until Configure has succeeded; the routes test it before they call a handler that
// dereferences it.
std::unique_ptr<Database> g_database;

// Run at each opening, by the server and by Admin, hence IF NOT EXISTS. The write-ahead log lets
// one process read while the other writes.
const char* const c_schema = R"(
PRAGMA journal_mode=WAL;
CREATE TABLE IF NOT EXISTS ad_switches (name TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ad_impressions (id INTEGER PRIMARY KEY, placement TEXT NOT NULL, format TEXT NOT NULL,
                                           advert TEXT NOT NULL);
)";

// Exact and case-sensitive. It filters both the catalogue and the requests, so a format that
// passes here can be compared directly with the stored ones.
bool IsFormat(std::string_view format)
{
    return format == "banner" || format == "interstitial" || format == "rewardedvideo";
}

bool IsPlacement(std::string_view name)
{
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::string ErrorBody(int code, std::string_view message)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.StartObject();
    writer.Key("code");
    writer.Int(code);
    writer.Key("message");
    writer.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
    writer.EndObject();
    writer.EndObject();
    return buffer.GetString();
}

// Returns nothing so that a handler can refuse and leave in a single return statement.
void Fail(httplib::Response& response, int status, int code, std::string_view message)
{
    response.status = status;
    response.set_content(ErrorBody(code, message), c_json);
}

// The result is a reason for failure, so an empty optional means success. Both the server and
// Admin come through here, so it does not matter which of them creates the file.
std::optional<std::string> OpenDatabase(const std::string& dataDir, Database& database)
{
    if (auto failure = database.Open(dataDir + "/ads.sqlite"))
        return failure;
    if (!database.Execute(c_schema))
        return "cannot create the advert tables: " + database.LastError();
    return std::nullopt;
}

Switches ReadSwitches(Database& database)
{
    Switches switches;
    Statement& read = database.Prepare("SELECT name, value FROM ad_switches");
    while (read.Step()) {
        const std::string name = read.Text(0);
        const std::string value = read.Text(1);
        std::int64_t number = 0;
        // The stored word "off" does not parse as a number, so the optional stays empty; that is
        // how "--cap off" and "--show-failure off" take effect.
        const bool numeric =
            std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc() && !value.empty();
        // Unknown values fall back to normal service: only "off" stops the fill, and only "on"
        // causes load failures.
        if (name == "fill")
            switches.fill = value != "off";
        else if (name == "load-failure")
            switches.loadFailure = value == "on";
        else if (name == "show-failure" && numeric)
            switches.showFailure = static_cast<int>(number);
        else if (name == "cap" && numeric)
            switches.cap = number;
    }
    // Ends the read, so that the statement does not keep a read lock on the file that Admin also
    // writes to.
    read.Reset();
    return switches;
}

// Counts all formats and adverts of the placement together, so a cap applies to the placement as a
// whole.
std::int64_t Impressions(Database& database, std::string_view placement)
{
    Statement& count = database.Prepare("SELECT COUNT(*) FROM ad_impressions WHERE placement = ?1");
    count.Bind(1, placement);
    const std::int64_t shown = count.Step() ? count.Int(0) : 0;
    count.Reset();
    return shown;
}

// A cap switch replaces the file's cap for every placement, even when it is 0: with 5 in the file
// and a switch of 0, nothing is capped. With a cap of 3, the placement is capped once three
// impressions are stored. A placement without an entry has no limit.
bool Capped(Database& database, const Switches& switches, std::string_view placement)
{
    std::int64_t cap = 0;
    if (switches.cap) {
        cap = *switches.cap;
    } else if (const auto found = g_catalogue.caps.find(placement); found != g_catalogue.caps.end()) {
        cap = found->second;
    }
    return cap > 0 && Impressions(database, placement) >= cap;
}

// Returns the reason on failure, and by then the catalogue may be partly filled, so pass one that
// can be thrown away. A missing file counts as success and leaves no adverts.
std::optional<std::string> LoadCatalogue(const std::string& folder, AdCatalogue& catalogue)
{
    catalogue.folder = folder;
    const std::string path = folder + "/ads.json";
    if (!std::filesystem::exists(path))
        return std::nullopt;
    // The elements and string views below point into this parser's memory, so each text that is
    // kept has to be copied into a std::string.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.load(path).get(root) != simdjson::SUCCESS)
        return path + " is not valid JSON";
    simdjson::dom::array adverts;
    if (root["adverts"].get_array().get(adverts) != simdjson::SUCCESS)
        return path + " has no \"adverts\" list";
    for (simdjson::dom::element item : adverts) {
        Advert advert;
        // Leaves the target untouched and returns false when the key is missing or not a string.
        // The required fields test the result; link and banner ignore it and stay empty.
        const auto text = [&item](const char* key, std::string& out) {
            std::string_view value;
            if (item[key].get_string().get(value) != simdjson::SUCCESS)
                return false;
            out.assign(value);
            return true;
        };
        if (!text("id", advert.id) || !text("headline", advert.headline) || !text("body", advert.body) ||
            !text("action", advert.action) || !text("image", advert.image)) {
            return path + ": an advert lacks id, headline, body, action or image";
        }
        text("link", advert.link);
        text("banner", advert.banner);
        simdjson::dom::array formats;
        // An unknown format is dropped without an error, as is a missing list.
        if (item["formats"].get_array().get(formats) == simdjson::SUCCESS) {
            for (simdjson::dom::element format : formats) {
                std::string_view name;
                if (format.get_string().get(name) == simdjson::SUCCESS && IsFormat(name))
                    advert.formats.emplace_back(name);
            }
        }
        // The name is later appended to the folder path, so one with a slash or ".." is refused.
        // Empty passes because the banner is optional.
        const auto plain = [](const std::string& name) {
            return name.empty() || (name.find('/') == std::string::npos && name.find("..") == std::string::npos);
        };
        if (!plain(advert.image) || !plain(advert.banner))
            return path + ": advert images must be plain file names";
        catalogue.adverts.push_back(std::move(advert));
    }
    simdjson::dom::object placements;
    if (root["placements"].get_object().get(placements) == simdjson::SUCCESS) {
        for (const auto field : placements) {
            std::int64_t cap = 0;
            // A placement whose cap is missing or not an integer is skipped and so has no limit.
            // If a name occurs twice, emplace keeps the first cap.
            if (field.value["cap"].get_int64().get(cap) == simdjson::SUCCESS)
                catalogue.caps.emplace(std::string(field.key), cap);
        }
    }
    return std::nullopt;
}

// An empty result means that the file is not served. Endings are case-sensitive, so "a.PNG" has no
// type.
std::string ImageType(std::string_view file)
{
    if (file.ends_with(".svg"))
        return "image/svg+xml";
    if (file.ends_with(".png"))
        return "image/png";
    return {};
}

// The order of the checks decides which error wins: a bad request, then a switched-on load
// failure, then the cap, then no fill. Nothing is recorded here; only a posted impression counts
// as shown.
void AnswerFill(const httplib::Request& request, httplib::Response& response)
{
    const std::string format = request.get_param_value("format");
    std::string placement = request.get_param_value("placement");
    if (!IsFormat(format))
        return Fail(response, 400, 400, "Unknown advert format");
    // The last branch takes whatever is left as a rewarded video, so the format must have been
    // checked before this.
    if (placement.empty())
        placement = format == "banner" ? "DefaultBanner" : format == "interstitial" ? "DefaultInterstitial" : "DefaultRewardedVideo";
    if (!IsPlacement(placement))
        return Fail(response, 400, 400, "Bad placement name");

    // Held to the end of the function, because the candidates are pointers into the shared
    // catalogue.
    std::lock_guard lock(g_mutex);
    const Switches switches = ReadSwitches(*g_database);
    if (switches.loadFailure)
        return Fail(response, 503, c_loadFailure, "Advert server failure");
    if (Capped(*g_database, switches, placement))
        return Fail(response, 200, c_capped, "Placement capped");
    // The turn is taken among the adverts that support the format. With three candidates and 7
    // impressions, 7 % 3 is 1, so the second is served. Repeated fills without an impression in
    // between return the same advert.
    std::vector<const Advert*> candidates;
    for (const Advert& advert : g_catalogue.adverts) {
        if (std::find(advert.formats.begin(), advert.formats.end(), format) != advert.formats.end())
            candidates.push_back(&advert);
    }
    // Leaving here on an empty list also keeps the remainder below from dividing by zero.
    if (!switches.fill || candidates.empty())
        return Fail(response, 200, c_noFill, "No fill");
    // Take turns by the number of adverts shown in this placement so far.
    const Advert& advert = *candidates[static_cast<std::size_t>(Impressions(*g_database, placement)) % candidates.size()];
    // Only a banner request uses the banner picture, and an advert without one falls back to its
    // main image.
    const std::string& image = format == "banner" && !advert.banner.empty() ? advert.banner : advert.image;

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const auto field = [&writer](const char* key, const std::string& value) {
        writer.Key(key);
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    writer.StartObject();
    writer.Key("advert");
    writer.StartObject();
    field("id", advert.id);
    field("format", format);
    field("placement", placement);
    field("headline", advert.headline);
    field("body", advert.body);
    field("action", advert.action);
    field("link", advert.link);
    // This path has to match the image route in Install, which takes the file name from its last
    // part.
    field("image", "/ads/v1/image/" + image);
    field("imageType", ImageType(image));
    writer.EndObject();
    writer.EndObject();
    response.set_content(buffer.GetString(), c_json);
}

// The requested name is compared with the names in the catalogue before any file is opened, so
// other files in the folder, such as ads.json, get a 404.
void AnswerImage(const httplib::Request& request, httplib::Response& response)
{
    const std::string name = request.matches[1];
    bool listed = false;
    {
        std::lock_guard lock(g_mutex);
        // An empty banner cannot match by accident, because the route requires at least one
        // character.
        for (const Advert& advert : g_catalogue.adverts)
            listed = listed || name == advert.image || name == advert.banner;
    }
    const std::string type = ImageType(name);
    if (!listed || type.empty())
        return Fail(response, 404, 404, "No such advert image");
    std::ifstream file(g_catalogue.folder + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The iterators read the stream's buffer directly and leave its state flags alone, so this
    // catches a file that could not be opened.
    if (!file.good() && !file.eof())
        return Fail(response, 404, 404, "No such advert image");
    if (bytes.size() > c_maxImageBytes)
        return Fail(response, 500, 500, "Advert image too large");
    response.set_content(std::move(bytes), type);
}

void AnswerImpression(const httplib::Request& request, httplib::Response& response)
{
    // The three string views below point into this parser, so it has to live until the insert has
    // run.
    simdjson::dom::parser parser;
    simdjson::dom::object body;
    std::string_view advertId, format, placement;
    if (parser.parse(request.body).get_object().get(body) != simdjson::SUCCESS ||
        body["advert"].get_string().get(advertId) != simdjson::SUCCESS ||
        body["format"].get_string().get(format) != simdjson::SUCCESS ||
        body["placement"].get_string().get(placement) != simdjson::SUCCESS || !IsFormat(format) ||
        !IsPlacement(placement)) {
        return Fail(response, 400, 400, "Bad impression");
    }
    std::lock_guard lock(g_mutex);
    const bool known = std::any_of(g_catalogue.adverts.begin(), g_catalogue.adverts.end(),
                                   [advertId](const Advert& advert) { return advert.id == advertId; });
    if (!known)
        return Fail(response, 400, 400, "Unknown advert");
    const Switches switches = ReadSwitches(*g_database);
    // Tested before the insert, so an advert that is made to fail does not count towards the cap
    // or move the turn on.
    if (switches.showFailure)
        return Fail(response, 200, *switches.showFailure, "Advert failed to show");
    if (Capped(*g_database, switches, placement))
        return Fail(response, 200, c_capped, "Placement capped");
    Statement& insert = g_database->Prepare("INSERT INTO ad_impressions (placement, format, advert) VALUES (?1, ?2, ?3)");
    insert.Bind(1, placement).Bind(2, format).Bind(3, advertId).Run();
    // Asked again after the insert, so the client learns at once that it has used the last one.
    // With a cap of 3, the third impression answers true and a fourth is refused with 524 and not
    // stored.
    const bool capped = Capped(*g_database, switches, placement);
    response.set_content(std::string("{\"capped\":") + (capped ? "true" : "false") + "}", c_json);
}

// The names come from the file and from the stored impressions, because a cap switch also limits
// placements that the file does not mention.
void AnswerCaps(const httplib::Request&, httplib::Response& response)
{
    std::lock_guard lock(g_mutex);
    const Switches switches = ReadSwitches(*g_database);
    std::vector<std::string> names;
    for (const auto& entry : g_catalogue.caps)
        names.push_back(entry.first);
    Statement& seen = g_database->Prepare("SELECT DISTINCT placement FROM ad_impressions");
    while (seen.Step())
        names.push_back(seen.Text(0));
    // The names are gathered and this read is ended before Capped runs its own query for each of
    // them.
    seen.Reset();
    // unique removes only neighbouring duplicates, so the names must be sorted first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("capped");
    writer.StartArray();
    for (const std::string& name : names) {
        if (Capped(*g_database, switches, name))
            writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    }
    writer.EndArray();
    writer.EndObject();
    response.set_content(buffer.GetString(), c_json);
}

} // namespace

// Both parts are built in local variables and moved into the globals only when each has succeeded,
// so a failed call leaves the previous catalogue and database in use.
std::optional<std::string> AdEndpoints::Configure(const std::string& configDir, const std::string& dataDir)
{
    std::lock_guard lock(g_mutex);
    AdCatalogue catalogue;
    if (auto failure = LoadCatalogue(configDir + "/ads", catalogue))
        return failure;
    auto database = std::make_unique<Database>();
    if (auto failure = OpenDatabase(dataDir, *database))
        return failure;
    g_catalogue = std::move(catalogue);
    g_database = std::move(database);
    return std::nullopt;
}

void AdEndpoints::Install(httplib::Server& server)
{
    // Asked at each request and not once at installation, so the routes may be installed before
    // Configure has run.
    const auto ready = [](httplib::Response& response) {
        if (g_database)
            return true;
        Fail(response, 503, c_loadFailure, "Adverts are not configured");
        return false;
    };
    server.Get("/ads/v1/fill", [ready](const httplib::Request& request, httplib::Response& response) {
        if (ready(response))
            AnswerFill(request, response);
    });
    // The character set has no slash, so the name is a single path part; AnswerImage reads it as
    // the first capture.
    server.Get(R"(/ads/v1/image/([A-Za-z0-9_.-]+))", [ready](const httplib::Request& request, httplib::Response& response) {
        if (ready(response))
            AnswerImage(request, response);
    });
    server.Post("/ads/v1/impression", [ready](const httplib::Request& request, httplib::Response& response) {
        if (ready(response))
            AnswerImpression(request, response);
    });
    server.Get("/ads/v1/caps", [ready](const httplib::Request& request, httplib::Response& response) {
        if (ready(response))
            AnswerCaps(request, response);
    });
}

// Collects the changes first and writes them after the whole command line has been accepted, so a
// bad option (exit code 2) changes nothing. A database failure gives 1. Without options it just
// prints the current switches.
int AdEndpoints::Admin(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    std::string dataDir = CommandLine::DefaultDataDir();
    std::vector<std::pair<std::string, std::string>> changes;
    bool reset = false;
    // Starts at 2 because the program name and the subcommand come first.
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            out << "usage: zindle-server ads [--data-dir DIR] [--fill on|off] [--load-failure on|off]\n"
                   "                         [--show-failure CODE|off] [--cap N|off] [--reset-impressions]\n"
                   "Shows, then sets, the advert switches of a server's data folder (also while it runs).\n"
                   "  --fill off            every advert request gets no fill (error 509)\n"
                   "  --load-failure on     every advert request fails (HTTP 503, error 510)\n"
                   "  --show-failure CODE   every shown advert reports that error code\n"
                   "  --cap N               every placement is capped after N shown adverts\n"
                   "  --reset-impressions   forgets the shown adverts\n";
            return 0;
        }
        if (option == "--reset-impressions") {
            reset = true;
            continue;
        }
        // Every option from here on takes a value; the two that do not were handled above.
        if (i + 1 >= argc) {
            err << "zindle-server ads: " << option << " needs a value\n";
            return 2;
        }
        const std::string value = argv[++i];
        const bool onOff = value == "on" || value == "off";
        std::int64_t number = 0;
        const bool numeric = std::from_chars(value.data(), value.data() + value.size(), number).ec == std::errc();
        if (option == "--data-dir") {
            dataDir = value;
        } else if ((option == "--fill" || option == "--load-failure") && onOff) {
            // Dropping the two dashes yields the stored name: "--load-failure" becomes
            // "load-failure", which ReadSwitches looks for. Renaming an option therefore means
            // changing both places.
            changes.emplace_back(option.substr(2), value);
        } else if ((option == "--show-failure" || option == "--cap") && (value == "off" || (numeric && number >= 0))) {
            changes.emplace_back(option.substr(2), value);
        } else {
            err << "zindle-server ads: bad option " << option << " " << value << "\n";
            return 2;
        }
    }
    // The error code is not looked at, because a folder that cannot be used shows up when the
    // database is opened.
    std::error_code fsError;
    std::filesystem::create_directories(dataDir, fsError);
    Database database;
    if (auto failure = OpenDatabase(dataDir, database)) {
        err << "zindle-server ads: " << *failure << "\n";
        return 1;
    }
    for (const auto& [name, value] : changes) {
        // The name is the primary key, so a change replaces the old row, and an option given twice
        // ends with its last value.
        Statement& set = database.Prepare("INSERT OR REPLACE INTO ad_switches (name, value) VALUES (?1, ?2)");
        if (!set.Bind(1, name).Bind(2, value).Run()) {
            err << "zindle-server ads: cannot store " << name << "\n";
            return 1;
        }
    }
    // Forgetting the impressions lifts the caps that were reached and also restarts the turns at
    // the first advert.
    if (reset && !database.Execute("DELETE FROM ad_impressions")) {
        err << "zindle-server ads: cannot forget the shown adverts\n";
        return 1;
    }
    // Read back from the database, so the output also shows switches set by earlier runs.
    const Switches switches = ReadSwitches(database);
    out << "fill " << (switches.fill ? "on" : "off") << "\nload-failure " << (switches.loadFailure ? "on" : "off")
        << "\nshow-failure " << (switches.showFailure ? std::to_string(*switches.showFailure) : "off") << "\ncap "
        << (switches.cap ? std::to_string(*switches.cap) : "off") << "\n";
    return 0;
}

} // namespace Zindle::Server
