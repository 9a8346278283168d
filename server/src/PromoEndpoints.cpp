/*
 * Answers cross-promotion requests from a list held in memory, while a one-word switch file in the
 * data folder can bend those answers. Configure builds the promotions and the more-games page in
 * locals, then moves them into the file-wide variables under one mutex; the handlers that Install
 * registers read both under that mutex. The switch is read from disk as requests are answered, so
 * Admin can steer a running server from another process just by replacing the file. Before
 * Configure has run, the list is empty and the mode is "up".
 */
#include "server/src/PromoEndpoints.h"

#include "server/src/CommandLine.h"
#include "server/src/RemoteConfig.h"

#include <httplib.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <vector>

namespace Zindle::Server {

namespace {

constexpr const char* c_json = "application/json";
constexpr const char* c_html = "text/html; charset=utf-8";
// Applies to promo.json itself as well as to each page; a file of exactly 262144 bytes still
// passes.
constexpr std::size_t c_maxPageBytes = 256 * 1024;
// Promotions and sponsors count together.
constexpr std::size_t c_maxPromotions = 64;
constexpr const char* c_modeFile = "promo-mode";
// Mode and Admin check against the same list, so a word that Admin accepts is one that Mode will
// honour.
constexpr std::string_view c_modes[] = {"up", "fail", "down", "offsite", "empty"};

struct Promotion {
    std::int64_t id = 0;
    std::string page;
    // False for a sponsor's page: served, never promoted.
    bool promoted = true;
};

std::mutex g_mutex;
std::vector<Promotion> g_promotions;
std::string g_moreGames;
std::string g_dataDir;

// An empty result stands both for a file that cannot be opened and for one larger than the limit,
// so callers cannot tell the two apart.
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    if (text.size() > limit)
        return std::nullopt;
    return text;
}

// With no dots or slashes allowed, a name used as a folder, as in AddCampaign, stays a single path
// component. The ranges are spelled out so that the locale has no say.
bool IsPlainName(std::string_view name)
{
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// The address the client reached us by: only a plain host (and port) is echoed back.
std::optional<std::string> BaseUrl(const httplib::Request& request)
{
    const std::string host = request.get_header_value("Host");
    if (host.empty() || host.size() > 255)
        return std::nullopt;
    // Colons and brackets let through an IPv6 host with a port, such as [::1]:8080. Only the
    // characters are checked, not their arrangement.
    const bool plain = std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == ':' || c == '[' || c == ']';
    });
    if (!plain)
        return std::nullopt;
    return "http://" + host;
}

// Falls back to "up" when there is no data folder, no readable file, more than 64 bytes or an
// unknown word, so a damaged switch means normal service.
std::string Mode()
{
    if (g_dataDir.empty())
        return "up";
    const auto text = ReadFile(std::filesystem::path(g_dataDir) / c_modeFile, 64);
    if (!text)
        return "up";
    std::string mode(*text);
    // Admin ends the word with a newline, so "down\n" has to become "down" before it is compared.
    mode.erase(std::remove_if(mode.begin(), mode.end(), [](char c) { return c == '\n' || c == '\r' || c == ' '; }),
               mode.end());
    return std::find(std::begin(c_modes), std::end(c_modes), mode) != std::end(c_modes) ? mode : "up";
}

// The status goes into the HTTP answer and the code into the body, as in
// {"error":{"code":404,"message":"Nothing to promote"}}.
void Fail(httplib::Response& response, int status, int code, std::string_view message)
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
    response.status = status;
    response.set_content(buffer.GetString(), c_json);
}

void AnswerPromotion(const httplib::Request& request, httplib::Response& response)
{
    // The name is checked for its form only; it plays no part in choosing the promotion.
    const std::string game = request.get_param_value("games[]");
    if (!IsPlainName(game)) {
        Fail(response, 400, 400, "games[] must name a game");
        return;
    }
    // Zero means "none closed yet": Configure accepts only ids from 1 up, so 0 matches no
    // promotion and the choice starts at the first.
    std::int64_t lastId = 0;
    const std::string last = request.get_param_value("last_id");
    if (!last.empty() && std::from_chars(last.data(), last.data() + last.size(), lastId).ec != std::errc())
        lastId = 0;
    const auto base = BaseUrl(request);
    if (!base) {
        Fail(response, 400, 400, "Bad Host header");
        return;
    }
    // "fail" and "empty" are settled before the list is looked at, so they work with no promotions
    // authored. "down" is not tested here: the promotion is named as usual and AnswerPage then
    // refuses the page.
    const std::string mode = Mode();
    if (mode == "fail") {
        Fail(response, 503, 503, "Cross-promotion is switched off");
        return;
    }
    if (mode == "empty") {
        response.set_content("{}", c_json);
        return;
    }
    // The pointers collected below lead into g_promotions, which Configure may replace, so the
    // lock has to be held until the answer is written.
    std::lock_guard lock(g_mutex);
    std::vector<const Promotion*> promoted;
    for (const Promotion& promotion : g_promotions) {
        if (promotion.promoted)
            promoted.push_back(&promotion);
    }
    if (promoted.empty()) {
        Fail(response, 404, 404, "Nothing to promote");
        return;
    }
    // The promotion after the one last closed, round the list.
    std::size_t next = 0;
    // With promoted ids 3, 5 and 9, last_id 5 gives index 2 and so id 9, while last_id 9 gives (2
    // + 1) % 3 = 0 and so id 3. An id that is not in the list, a sponsor's included, leaves next
    // at 0.
    for (std::size_t i = 0; i < promoted.size(); ++i) {
        if (promoted[i]->id == lastId) {
            next = (i + 1) % promoted.size();
            break;
        }
    }
    const Promotion& promotion = *promoted[next];
    // The path has to match the page route in Install. "offsite" swaps only the host and keeps the
    // path.
    const std::string url = (mode == "offsite" ? std::string("https://promotions.elsewhere.example") : *base)
        + "/services/xpromo/page/" + std::to_string(promotion.id);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("ResponseObject");
    writer.StartObject();
    writer.Key("id");
    writer.Int64(promotion.id);
    writer.Key("url");
    writer.String(url.data(), static_cast<rapidjson::SizeType>(url.size()));
    writer.EndObject();
    writer.EndObject();
    response.set_content(buffer.GetString(), c_json);
}

void AnswerPage(const httplib::Request& request, httplib::Response& response)
{
    std::int64_t id = 0;
    const std::string text = request.matches[1];
    // The route lets through ten digits at most, so the value always fits 64 bits.
    if (std::from_chars(text.data(), text.data() + text.size(), id).ec != std::errc()) {
        response.status = 404;
        return;
    }
    // "down" is the only mode that touches pages; under "fail", "offsite" and "empty" an address
    // handed out earlier still works.
    if (Mode() == "down") {
        response.status = 503;
        response.set_content("<!doctype html><title>Unavailable</title>", c_html);
        return;
    }
    std::lock_guard lock(g_mutex);
    // Searches sponsors too, which is how a page that AnswerPromotion never names can still be
    // fetched.
    const auto found = std::find_if(g_promotions.begin(), g_promotions.end(),
                                    [id](const Promotion& promotion) { return promotion.id == id; });
    if (found == g_promotions.end()) {
        response.status = 404;
        return;
    }
    response.set_content(found->page, c_html);
}

void AnswerMoreGames(const httplib::Request& request, httplib::Response& response)
{
    // The parameter here is "games", without the brackets AnswerPromotion expects, and errors
    // carry a bare status with no JSON body.
    if (!IsPlainName(request.get_param_value("games"))) {
        response.status = 400;
        return;
    }
    if (Mode() == "down") {
        response.status = 503;
        return;
    }
    std::lock_guard lock(g_mutex);
    if (g_moreGames.empty()) {
        response.status = 404;
        return;
    }
    response.set_content(g_moreGames, c_html);
}

} // namespace

// Each failure returns before the shared variables are touched, so whatever was configured earlier
// stays in use. Without promo.json, moregames.html is not read either, and both end up empty.
std::optional<std::string> PromoEndpoints::Configure(const std::string& configDir, const std::string& dataDir)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(configDir) / "promo";
    std::vector<Promotion> promotions;
    std::string moreGames;
    if (const auto text = ReadFile(folder / "promo.json", c_maxPageBytes)) {
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        simdjson::dom::array list;
        // A root that is not an object fails the lookup as well and gets the same message. The
        // elements gathered below refer to the parser's memory, so the parser must not parse
        // anything else until the loop is done.
        if (parser.parse(*text).get(root) != simdjson::SUCCESS || root["promotions"].get_array().get(list) != simdjson::SUCCESS)
            return (folder / "promo.json").string() + " needs a list \"promotions\"";
        simdjson::dom::array sponsors;
        std::vector<std::pair<simdjson::dom::element, bool>> items;
        for (simdjson::dom::element item : list)
            items.emplace_back(item, true);
        if (root["sponsors"].get_array().get(sponsors) == simdjson::SUCCESS) {
            for (simdjson::dom::element item : sponsors)
                items.emplace_back(item, false);
        }
        // The checks run left to right, so the file name is looked at only once the id is good. A
        // plain name keeps the page inside the promo folder.
        for (const auto& [item, promoted] : items) {
            std::int64_t id = 0;
            std::string_view file;
            if (item["id"].get_int64().get(id) != simdjson::SUCCESS || id <= 0 || id > INT32_MAX
                || item["file"].get_string().get(file) != simdjson::SUCCESS || !RemoteConfig::IsPlainFileName(file))
                return (folder / "promo.json").string() + ": each promotion needs an id (1 to 2^31-1) and a plain file";
            auto page = ReadFile(folder / std::string(file), c_maxPageBytes);
            if (!page)
                return "cannot read the promotion page " + (folder / std::string(file)).string();
            promotions.push_back(Promotion{id, std::move(*page), promoted});
            if (promotions.size() > c_maxPromotions)
                return (folder / "promo.json").string() + " lists too many promotions";
        }
        if (auto page = ReadFile(folder / "moregames.html", c_maxPageBytes))
            moreGames = std::move(*page);
    }
    // The files have all been read by now, so requests wait only for the moves.
    std::lock_guard lock(g_mutex);
    g_promotions = std::move(promotions);
    g_moreGames = std::move(moreGames);
    g_dataDir = dataDir;
    return std::nullopt;
}

void PromoEndpoints::Install(httplib::Server& server)
{
    server.Get("/services/xpromo/xpromo/", AnswerPromotion);
    // Ten digits are enough for the largest id Configure accepts, 2147483647.
    server.Get(R"(/services/xpromo/page/([0-9]{1,10}))", AnswerPage);
    server.Get("/services/xpromo/moregames/play", AnswerMoreGames);
}

// An empty result means either that no campaign was asked for or that it was added; a text is the
// reason for failure.
std::optional<std::string> PromoEndpoints::AddCampaign(const std::string& configDir, const std::string& name,
                                                       RemoteConfig& config)
{
    if (name.empty())
        return std::nullopt;
    if (!IsPlainName(name))
        return "--campaign needs a plain name";
    const std::filesystem::path folder = std::filesystem::path(configDir) / "campaigns" / name;
    std::error_code error;
    // Taking an error code makes a folder that cannot be examined count as missing instead of
    // throwing.
    if (!std::filesystem::is_directory(folder / "resources", error))
        return "no campaign " + name + " in " + (std::filesystem::path(configDir) / "campaigns").string();
    // Call this after RemoteConfig::Load, which clears the resources already held. Campaign
    // resources replace those of the same name.
    return config.Append(folder.string());
}

int PromoEndpoints::Admin(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    std::string dataDir = CommandLine::DefaultDataDir();
    std::optional<std::string> mode;
    // Starts at 2 because argv[1] is the subcommand.
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            out << "usage: zindle-server promo [--data-dir DIR] [up|fail|down|offsite|empty]\n"
                   "Shows, then sets, the cross-promotion switch of a server's data folder (also while it runs).\n"
                   "  up       promotions and pages are served (the default)\n"
                   "  fail     every promotion request fails with HTTP 503\n"
                   "  down     promotions are named, but every page answers HTTP 503\n"
                   "  offsite  promotions name a page on a host the game does not trust\n"
                   "  empty    promotion requests answer an empty object\n";
            return 0;
        }
        if (argument == "--data-dir") {
            if (i + 1 >= argc) {
                err << "zindle-server promo: --data-dir needs a value\n";
                return 2;
            }
            dataDir = argv[++i];
        } else if (std::find(std::begin(c_modes), std::end(c_modes), argument) != std::end(c_modes) && !mode) {
            // Only the first mode word lands here; a second one falls through to the bad-argument
            // branch.
            mode = argument;
        } else {
            err << "zindle-server promo: bad argument " << argument << "\n";
            return 2;
        }
    }
    {
        // Mode finds the switch through g_dataDir, so it must be set before the final line prints
        // the state.
        std::lock_guard lock(g_mutex);
        g_dataDir = dataDir;
    }
    if (mode) {
        std::error_code fsError;
        // A failure here is not reported by itself; opening the file below then fails and produces
        // the message.
        std::filesystem::create_directories(dataDir, fsError);
        const std::filesystem::path path = std::filesystem::path(dataDir) / c_modeFile;
        // The word is written beside the switch and then renamed over it, so a server reading at
        // that moment finds the old word or the new one, not half a word.
        const std::filesystem::path temporary = path.string() + ".new";
        {
            // The inner block closes the stream, and so flushes it, before the rename.
            std::ofstream file(temporary, std::ios::trunc);
            file << *mode << "\n";
            if (!file) {
                err << "zindle-server promo: cannot write " << path.string() << "\n";
                return 1;
            }
        }
        std::filesystem::rename(temporary, path, fsError);
        if (fsError) {
            err << "zindle-server promo: cannot write " << path.string() << ": " << fsError.message() << "\n";
            return 1;
        }
    }
    // Prints what Mode reads back rather than the argument, so it also serves to show the switch
    // when no mode is given.
    out << "promo " << Mode() << "\n";
    return 0;
}

} // namespace Zindle::Server
