/*
 * Runs a small social network beside the game server: HTTP routes for sign-in, profile, friends,
 * invites, feed posts, photos and pictures, and a command-line tool over the same SQLite data.
 * Install wraps the routes in a lock around the one global network that Configure sets. The
 * handlers under /me first turn the bearer token into an account through Caller, then read or
 * write through SocialNetwork and answer JSON. LinkFriends copies friendships to the game's
 * backend, matching accounts to players by a digest of the account id. The command-line tool opens
 * a network of its own and does not take the lock.
 */
#include "server/src/SocialEndpoints.h"

#include "server/src/CommandLine.h"
#include "server/src/JsonFields.h"
#include "server/src/RandomText.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>

namespace Zindle::Server {

namespace {

constexpr const char* c_json = "application/json";
// IssueToken puts this before the random part, and AccountOfToken turns away a text without it
// before it runs a query.
constexpr std::string_view c_tokenPrefix = "zsn1.";
constexpr std::string_view c_facebook = "facebook";
// The text limits count bytes, not characters, because they are compared with string sizes.
constexpr std::size_t c_messageLimit = 2000;
constexpr std::size_t c_dataLimit = 255;
constexpr std::size_t c_fieldLimit = 2048;
constexpr std::size_t c_photoLimit = 4 * 1024 * 1024;
constexpr std::size_t c_listLimit = 200;
constexpr int c_pictureSide = 100;
// Account ids are this plus the account's row number: long decimal ids, like the real ones.
constexpr std::int64_t c_firstAccountId = 10'000'000'000'000'000;

// Open runs this whole script each time, so every table and the index use IF NOT EXISTS.
// Write-ahead logging lets another process, such as the command-line tool, read while the server
// writes. Tokens are keyed by their digest and the token text itself is not stored. A friendship
// takes two rows, one for each direction.
const char* const c_schema = R"(
PRAGMA journal_mode=WAL;
CREATE TABLE IF NOT EXISTS social_accounts(
  position INTEGER PRIMARY KEY,
  id TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL UNIQUE,
  created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS social_friends(
  account_id TEXT NOT NULL,
  friend_id TEXT NOT NULL,
  PRIMARY KEY(account_id, friend_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS social_tokens(
  digest TEXT PRIMARY KEY,
  account_id TEXT NOT NULL,
  issued_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS social_tokens_account ON social_tokens(account_id);
CREATE TABLE IF NOT EXISTS social_permissions(
  account_id TEXT NOT NULL,
  permission TEXT NOT NULL,
  status TEXT NOT NULL,
  PRIMARY KEY(account_id, permission)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS social_posts(
  id INTEGER PRIMARY KEY,
  account_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  recipients TEXT NOT NULL,
  message TEXT NOT NULL,
  details TEXT NOT NULL,
  file TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL);
)";

// Guards g_network and the work done through it. A std::mutex cannot be locked twice by one
// thread, so code that already holds it must call the LinkFriends overload that takes a network,
// not the one that locks.
std::mutex g_mutex;
// Null until Configure has succeeded. Until then the routes answer 503, CheckToken gives nothing
// and LinkFriends does nothing.
std::unique_ptr<SocialNetwork> g_network;

std::int64_t Now()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool IsCleanText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of a UTF-8 letter would be negative and fall below 0x20.
        // The cast keeps them above it, so accented letters pass.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::string Finish(rapidjson::StringBuffer& buffer)
{
    // The copy lets the text outlive the buffer, which is a local of the callers.
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A graph-style error: 401 for token problems (code 190), 400 for refusals (code 100).
void Fail(httplib::Response& response, int status, int code, std::string_view message)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("error");
    writer.StartObject();
    writer.Key("message");
    JsonFields::WriteText(writer, message);
    writer.Key("type");
    // The type follows from the status alone, so 404, 500 and 503 answers carry the same type as a
    // 400.
    writer.String(status == 401 ? "OAuthException" : "GraphMethodException");
    writer.Key("code");
    writer.Int(code);
    writer.EndObject();
    writer.EndObject();
    response.status = status;
    response.set_content(Finish(buffer), c_json);
}

void Refuse(httplib::Response& response, std::string_view message) { Fail(response, 400, 100, message); }

// Splits at commas, trims blanks around each part and drops empty parts: " id, name,,picture"
// gives id, name and picture. An empty text gives an empty list, which WriteAccount reads as the
// default choice of fields.
std::vector<std::string> SplitFields(std::string_view text)
{
    std::vector<std::string> fields;
    while (!text.empty()) {
        const auto comma = text.find(',');
        // Without a comma the position is npos, and substr then takes the whole rest.
        std::string_view field = text.substr(0, comma);
        while (!field.empty() && field.front() == ' ')
            field.remove_prefix(1);
        while (!field.empty() && field.back() == ' ')
            field.remove_suffix(1);
        if (!field.empty())
            fields.emplace_back(field);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return fields;
}

bool Wants(const std::vector<std::string>& fields, std::string_view field)
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// Writes one member, key included, so the caller must have an object open. The address has the
// form that the picture route in Install matches.
void WritePicture(JsonWriter& writer, const std::string& baseUrl, std::string_view id)
{
    writer.Key("picture");
    writer.StartObject();
    writer.Key("data");
    writer.StartObject();
    writer.Key("url");
    JsonFields::WriteText(writer, baseUrl + "/social/v1/picture/" + std::string(id) + ".png");
    writer.Key("is_silhouette");
    writer.Bool(false);
    writer.EndObject();
    writer.EndObject();
}

// Writes a complete object without a key. AnswerMe writes a key in front of it, while
// AnswerPermissions uses it as the whole answer.
void WritePermissions(JsonWriter& writer, const std::vector<SocialNetwork::Permission>& permissions)
{
    writer.StartObject();
    writer.Key("data");
    writer.StartArray();
    for (const auto& permission : permissions) {
        writer.StartObject();
        writer.Key("permission");
        JsonFields::WriteText(writer, permission.name);
        writer.Key("status");
        JsonFields::WriteText(writer, permission.status);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
}

// Leaves the account's object open so that the caller can add members, as AnswerMe does with the
// permissions. Each caller must therefore end the object itself.
void WriteAccount(JsonWriter& writer, const SocialAccount& account, const std::vector<std::string>& fields,
                  const std::string& baseUrl)
{
    writer.StartObject();
    writer.Key("id");
    JsonFields::WriteText(writer, account.id);
    // The id is written in any case, the name by default or on request, the picture only on
    // request. Asking for "picture" alone gives the id and the picture without the name.
    if (fields.empty() || Wants(fields, "name")) {
        writer.Key("name");
        JsonFields::WriteText(writer, account.name);
    }
    if (Wants(fields, "picture"))
        WritePicture(writer, baseUrl, account.id);
}

// The account of the request's bearer token; answers the failure itself when there is none.
std::optional<SocialAccount> Caller(SocialNetwork& network, const httplib::Request& request,
                                    httplib::Response& response)
{
    const std::string header = request.get_header_value("Authorization");
    constexpr std::string_view bearer = "Bearer ";
    if (!std::string_view(header).starts_with(bearer)) {
        Fail(response, 401, 190, "An access token is required");
        return std::nullopt;
    }
    const std::string_view token = std::string_view(header).substr(bearer.size());
    const auto accountId = network.AccountOfToken(token, Now());
    // The token's row holds only the account id, so the account is loaded in a second step. A
    // token whose account cannot be found fails like an unusable one.
    const auto account = accountId ? network.FindAccount(*accountId) : std::nullopt;
    if (!account) {
        // KnowsToken does not look at the time, so it tells a token that was issued once from one
        // that never was. Both cases answer 401 with code 190 and differ only in the message.
        Fail(response, 401, 190, network.KnowsToken(token) ? "The access token has expired" : "Invalid access token");
        return std::nullopt;
    }
    return account;
}

// The parsed values live in the parser's memory, so the object is kept together with its parser.
// Texts read from it as views must not be used after the Body is gone.
struct Body {
    simdjson::dom::parser parser;
    simdjson::dom::object object;
};

bool ParseBody(const httplib::Request& request, Body& body)
{
    simdjson::dom::element root;
    // The call with a pointer and a length lets simdjson make a padded copy when it needs one, so
    // the request body needs no padding. Valid JSON that is not an object, such as a list, is
    // refused by the second step.
    return body.parser.parse(request.body.data(), request.body.size()).get(root) == simdjson::SUCCESS
        && root.get_object().get(body.object) == simdjson::SUCCESS;
}

// An optional text member within a limit; false when present and not a fitting text.
bool OptionalText(simdjson::dom::object object, std::string_view key, std::size_t limit, std::string& out)
{
    const auto member = JsonFields::Member(object, key);
    // A missing member and a null count as not given: out keeps what the caller put there, which
    // is the empty text in the handlers.
    if (!member || member->is_null())
        return true;
    const auto text = JsonFields::Text(object, key);
    if (!text || text->size() > limit)
        return false;
    out = std::string(*text);
    return true;
}

// An optional list of account ids; false when present and not one.
bool OptionalIds(simdjson::dom::object object, std::string_view key, std::vector<std::string>& out)
{
    const auto member = JsonFields::Member(object, key);
    if (!member || member->is_null())
        return true;
    const auto list = JsonFields::Array(object, key);
    // At most 200 entries are taken, and a longer list is refused as a whole.
    if (!list || list->size() > c_listLimit)
        return false;
    for (simdjson::dom::element element : *list) {
        std::string_view id;
        // Entries before the bad one are already in out at this point. The caller answers an error
        // on false and must not use the list.
        if (element.get_string().get(id) != simdjson::SUCCESS || !SocialNetwork::IsAccountId(id))
            return false;
        out.emplace_back(id);
    }
    return true;
}

// Gives a JSON list as text, such as ["12","34"]. The same form is stored in a post's recipients
// column and written unchanged into the answer of an invite.
std::string IdList(const std::vector<std::string>& ids)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartArray();
    for (const auto& id : ids)
        JsonFields::WriteText(writer, id);
    writer.EndArray();
    return Finish(buffer);
}

// Signs in by account name, makes the account first if "create" asks for it, and then issues a
// token. The permissions are checked before any account is made, so a malformed list changes
// nothing in the database.
void AnswerSignIn(SocialNetwork& network, const httplib::Request& request, httplib::Response& response)
{
    Body body;
    if (!ParseBody(request, body)) {
        Refuse(response, "The body is not a JSON object");
        return;
    }
    const auto name = JsonFields::Text(body.object, "account");
    if (!name || name->empty()) {
        Refuse(response, "\"account\" names the account to sign in as");
        return;
    }
    std::vector<std::string> permissions;
    if (const auto list = JsonFields::Array(body.object, "permissions")) {
        for (simdjson::dom::element element : *list) {
            std::string_view permission;
            // The size is tested before the entry is added, so 32 names are accepted and a 33rd
            // refuses the whole request.
            if (element.get_string().get(permission) != simdjson::SUCCESS
                || !SocialNetwork::IsPermissionName(permission) || permissions.size() >= 32) {
                Refuse(response, "\"permissions\" must be a list of permission names");
                return;
            }
            permissions.emplace_back(permission);
        }
    }
    const std::int64_t now = Now();
    // FindAccount also matches ids, so a hit through an id has to be dropped below. With "create"
    // set, such a text then fails in CreateAccount, which does not take a name that reads as an
    // id.
    auto account = network.FindAccount(*name);
    if (account && account->name != *name)
        account.reset(); // sign-in is by name only
    if (!account && JsonFields::Bool(body.object, "create").value_or(false)) {
        std::string error;
        account = network.CreateAccount(*name, now, error);
        if (!account) {
            Refuse(response, error);
            return;
        }
    }
    if (!account) {
        Fail(response, 404, 803, "No account has this name");
        return;
    }
    // A new account has been committed by now, so it stays even if issuing the token fails. The
    // next sign-in with the same name then finds it.
    const auto issued = network.IssueToken(account->id, permissions, now);
    if (!issued) {
        Fail(response, 500, 1, "The token could not be issued");
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("access_token");
    JsonFields::WriteText(writer, issued->token);
    writer.Key("expires_at");
    writer.Int64(issued->expiresAt);
    writer.Key("user_id");
    JsonFields::WriteText(writer, account->id);
    writer.Key("granted");
    writer.StartArray();
    // These are the account's stored permissions, so grants from earlier sign-ins appear too, not
    // only those of this request.
    for (const auto& permission : network.Permissions(account->id)) {
        if (permission.status == "granted")
            JsonFields::WriteText(writer, permission.name);
    }
    writer.EndArray();
    writer.EndObject();
    response.set_content(Finish(buffer), c_json);
}

void AnswerMe(SocialNetwork& network, const std::string& baseUrl, const httplib::Request& request,
              httplib::Response& response)
{
    const auto account = Caller(network, request, response);
    if (!account)
        return;
    // The httplib call gives an empty text when the parameter is missing, and the answer then
    // holds the id and the name.
    const std::vector<std::string> fields = SplitFields(request.get_param_value("fields"));
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    WriteAccount(writer, *account, fields, baseUrl);
    // This must come before EndObject, while the account's object is still open from WriteAccount.
    if (Wants(fields, "permissions")) {
        writer.Key("permissions");
        WritePermissions(writer, network.Permissions(account->id));
    }
    writer.EndObject();
    response.set_content(Finish(buffer), c_json);
}

// Lists all friends in one answer without paging, so total_count equals the number of entries in
// the data list.
void AnswerFriends(SocialNetwork& network, const std::string& baseUrl, const httplib::Request& request,
                   httplib::Response& response)
{
    const auto account = Caller(network, request, response);
    if (!account)
        return;
    const std::vector<std::string> fields = SplitFields(request.get_param_value("fields"));
    const std::vector<SocialAccount> friends = network.Friends(account->id);
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("data");
    writer.StartArray();
    for (const auto& friendAccount : friends) {
        WriteAccount(writer, friendAccount, fields, baseUrl);
        // Ends the object that WriteAccount left open, before the next friend begins.
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("summary");
    writer.StartObject();
    writer.Key("total_count");
    writer.Uint64(friends.size());
    writer.EndObject();
    writer.EndObject();
    response.set_content(Finish(buffer), c_json);
}

void AnswerPermissions(SocialNetwork& network, const httplib::Request& request, httplib::Response& response)
{
    const auto account = Caller(network, request, response);
    if (!account)
        return;
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    WritePermissions(writer, network.Permissions(account->id));
    response.set_content(Finish(buffer), c_json);
}

// Handles an invite in fixed steps: check the members, work out the recipients, cut them to the
// wanted number, store one post with all recipients, and answer its number and the list. Nothing
// is stored until every check has passed.
void AnswerAppRequest(SocialNetwork& network, const httplib::Request& request, httplib::Response& response)
{
    const auto account = Caller(network, request, response);
    if (!account)
        return;
    Body body;
    if (!ParseBody(request, body)) {
        Refuse(response, "The body is not a JSON object");
        return;
    }
    SocialPost post;
    post.accountId = account->id;
    post.kind = "apprequest";
    std::string data, title, actionType, objectId;
    std::vector<std::string> to, excluded, filters;
    // OptionalText accepts a missing message, so the test for an empty text is what makes the
    // member required.
    if (!OptionalText(body.object, "message", c_messageLimit, post.message) || post.message.empty()) {
        Refuse(response, "\"message\" must be a text of 1 to 2000 bytes");
        return;
    }
    if (!OptionalText(body.object, "data", c_dataLimit, data) || !OptionalText(body.object, "title", c_fieldLimit, title)
        || !OptionalText(body.object, "action_type", c_fieldLimit, actionType)
        || !OptionalText(body.object, "object_id", c_fieldLimit, objectId) || !OptionalIds(body.object, "to", to)
        || !OptionalIds(body.object, "exclude_ids", excluded)) {
        Refuse(response, "A member of the request is not of its kind or too long");
        return;
    }
    if (const auto list = JsonFields::Array(body.object, "filters")) {
        for (simdjson::dom::element element : *list) {
            std::string_view filter;
            // Unlike the id lists, an unfit filter is left out and does not refuse the request.
            if (element.get_string().get(filter) == simdjson::SUCCESS && filter.size() <= 64)
                filters.emplace_back(filter);
        }
    }
    const auto maxRecipients = JsonFields::Integer(body.object, "max_recipients");
    if (maxRecipients && (*maxRecipients < 1 || *maxRecipients > 50)) {
        Refuse(response, "\"max_recipients\" must be 1 to 50");
        return;
    }
    std::vector<std::string> recipients;
    if (!to.empty()) {
        for (const auto& id : to) {
            // One id that is not a friend refuses the whole request, even when the others are
            // friends.
            if (!network.AreFriends(account->id, id)) {
                Refuse(response, "A request can only go to friends");
                return;
            }
            // Repeated ids are dropped and the first place is kept: 12, 34, 12 becomes 12, 34.
            // Without this a repeat would use up a place under max_recipients.
            if (std::find(recipients.begin(), recipients.end(), id) == recipients.end())
                recipients.push_back(id);
        }
    } else {
        // No one named: the stand-in's friend selector picks every friend not excluded.
        for (const auto& friendAccount : network.Friends(account->id)) {
            // The exclusions count only here; when "to" names anyone, they have no effect.
            if (std::find(excluded.begin(), excluded.end(), friendAccount.id) == excluded.end())
                recipients.push_back(friendAccount.id);
        }
    }
    // Too many recipients are cut, not refused: with a maximum of 5, the first five of eight stay.
    // For friends picked here that means the oldest accounts, because Friends sorts by position.
    // The size test also keeps resize from adding empty ids.
    if (maxRecipients && recipients.size() > static_cast<std::size_t>(*maxRecipients))
        recipients.resize(static_cast<std::size_t>(*maxRecipients));
    // This happens when the account has no friends or all of them were excluded.
    if (recipients.empty()) {
        Refuse(response, "There is no friend to send the request to");
        return;
    }
    post.recipients = IdList(recipients);
    {
        rapidjson::StringBuffer buffer;
        JsonWriter writer(buffer);
        writer.StartObject();
        // All four members are written even when the request left them out; those are then empty
        // texts. The pairs hold references to the local strings, so no text is copied.
        for (const auto& [key, value] : {std::pair<const char*, const std::string&>{"data", data},
                                         {"title", title},
                                         {"action_type", actionType},
                                         {"object_id", objectId}}) {
            writer.Key(key);
            JsonFields::WriteText(writer, value);
        }
        // RawValue writes the text as it stands, without escaping, so it has to be valid JSON
        // already, which IdList provides.
        const std::string filterList = IdList(filters);
        writer.Key("filters");
        writer.RawValue(filterList.c_str(), filterList.size(), rapidjson::kArrayType);
        writer.EndObject();
        post.details = Finish(buffer);
    }
    post.createdAt = Now();
    const std::int64_t id = network.AddPost(post);
    // AddPost answers 0 when the insert failed; the row numbers SQLite hands out here begin at 1.
    if (id == 0) {
        Fail(response, 500, 1, "The request could not be stored");
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("request");
    JsonFields::WriteText(writer, std::to_string(id));
    writer.Key("to");
    // The stored list is written again as it is, so the client sees the recipients left after
    // removing repeats and cutting.
    writer.RawValue(post.recipients.c_str(), post.recipients.size(), rapidjson::kArrayType);
    writer.EndObject();
    response.set_content(Finish(buffer), c_json);
}

// Stores a post for the caller's own feed or for a friend's. The message and the six link members
// are all optional, and an empty "to" means the caller's own feed.
void AnswerFeed(SocialNetwork& network, const httplib::Request& request, httplib::Response& response)
{
    const auto account = Caller(network, request, response);
    if (!account)
        return;
    Body body;
    if (!ParseBody(request, body)) {
        Refuse(response, "The body is not a JSON object");
        return;
    }
    SocialPost post;
    post.accountId = account->id;
    post.kind = "feed";
    std::string to;
    // The order here is also the order in which the members are written into the stored details.
    std::array<std::pair<const char*, std::string>, 6> fields{
        {{"link", {}}, {"name", {}}, {"caption", {}}, {"description", {}}, {"picture", {}}, {"source", {}}}};
    bool fits = OptionalText(body.object, "to", 32, to) && OptionalText(body.object, "message", c_messageLimit, post.message);
    // Once fits is false, the && skips the remaining reads, so one bad member is enough and the
    // loop needs no break.
    for (auto& [key, value] : fields)
        fits = fits && OptionalText(body.object, key, c_fieldLimit, value);
    if (!fits) {
        Refuse(response, "A member of the post is not of its kind or too long");
        return;
    }
    if (to.empty())
        to = account->id;
    // The form is checked first, so a name or other text never reaches the friends query. Posting
    // to oneself needs no friendship.
    if (!SocialNetwork::IsAccountId(to) || (to != account->id && !network.AreFriends(account->id, to))) {
        Refuse(response, "A post can only go to your own or a friend's feed");
        return;
    }
    post.recipients = IdList({to});
    rapidjson::StringBuffer details;
    JsonWriter detailsWriter(details);
    detailsWriter.StartObject();
    for (const auto& [key, value] : fields) {
        detailsWriter.Key(key);
        JsonFields::WriteText(detailsWriter, value);
    }
    detailsWriter.EndObject();
    post.details = Finish(details);
    post.createdAt = Now();
    const std::int64_t id = network.AddPost(post);
    if (id == 0) {
        Fail(response, 500, 1, "The post could not be stored");
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("id");
    // The id joins the feed's owner and the row number: post 7 on the feed of 10000000000000002 is
    // 10000000000000002_7. For a friend's feed the first part is therefore the friend, not the
    // author.
    JsonFields::WriteText(writer, to + "_" + std::to_string(id));
    writer.EndObject();
    response.set_content(Finish(buffer), c_json);
}

bool IsPng(std::string_view bytes)
{
    // Looks at the eight signature bytes only and asks for at least one byte after them; the image
    // itself is not decoded.
    return bytes.size() > 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

// The post is added before the file is written, because the row number gives the file its name.
// The file is written under a temporary name, renamed, and only then recorded in the row with
// SetPostFile.
void AnswerPhoto(SocialNetwork& network, const httplib::Request& request, httplib::Response& response)
{
    const auto account = Caller(network, request, response);
    if (!account)
        return;
    if (!request.is_multipart_form_data() || !request.has_file("image")) {
        Refuse(response, "A photo is sent as a form with the file \"image\"");
        return;
    }
    const httplib::MultipartFormData image = request.get_file_value("image");
    if (image.content.size() > c_photoLimit || !IsPng(image.content)) {
        Refuse(response, "The photo must be a PNG of at most 4 MiB");
        return;
    }
    SocialPost post;
    post.accountId = account->id;
    post.kind = "photo";
    post.recipients = IdList({account->id});
    if (request.has_file("message"))
        post.message = request.get_file_value("message").content;
    // This text comes from a form part and not through OptionalText, so its length needs a check
    // of its own.
    if (post.message.size() > c_messageLimit) {
        Refuse(response, "The message must be at most 2000 bytes");
        return;
    }
    {
        rapidjson::StringBuffer buffer;
        JsonWriter writer(buffer);
        writer.StartObject();
        // The name the client gave is only recorded; the file is stored under a name of ours.
        writer.Key("filename");
        JsonFields::WriteText(writer, image.filename.substr(0, 255));
        writer.Key("bytes");
        writer.Uint64(image.content.size());
        writer.EndObject();
        post.details = Finish(buffer);
    }
    post.createdAt = Now();
    const std::int64_t id = network.AddPost(post);
    const std::string file = std::to_string(id) + ".png";
    const std::filesystem::path path = std::filesystem::path(network.Folder()) / "photos" / file;
    // Writing goes to a second name in the same folder, so the final name appears only once all
    // bytes are there.
    const std::filesystem::path part = path.string() + ".part";
    bool stored = id != 0;
    if (stored) {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(image.content.data(), static_cast<std::streamsize>(image.content.size()));
        out.close();
        std::error_code error;
        // The state is read after close, because the last buffered bytes are written there and a
        // full disk may show only then.
        stored = out.good();
        if (stored)
            std::filesystem::rename(part, path, error);
        // The terms run from left to right, so the row gets its file name only after the rename
        // has worked.
        stored = stored && !error && network.SetPostFile(id, file);
        if (!stored)
            std::filesystem::remove(part, error);
    }
    if (!stored) {
        Fail(response, 500, 1, "The photo could not be stored");
        return;
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("id");
    JsonFields::WriteText(writer, std::to_string(id));
    writer.Key("post_id");
    JsonFields::WriteText(writer, account->id + "_" + std::to_string(id));
    writer.EndObject();
    response.set_content(Finish(buffer), c_json);
}

// Serves the picture that CreateAccount wrote. No token is asked for, so the address from
// WritePicture works as a plain image link.
void AnswerPicture(SocialNetwork& network, const std::string& id, httplib::Response& response)
{
    std::ifstream file(network.PicturePath(id), std::ios::binary);
    if (!SocialNetwork::IsAccountId(id) || !file) {
        response.status = 404;
        return;
    }
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    response.set_content(std::move(bytes), "image/png");
}

// Picture drawing: a 5 x 7 dot font of the capital letters and digits.
constexpr std::array<std::array<std::uint8_t, 7>, 37> c_glyphs{{
    {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}, // A
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}, // B
    {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}, // C
    {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}, // D
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}, // E
    {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}, // F
    {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}, // G
    {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}, // H
    {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}, // I
    {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}, // J
    {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}, // K
    {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}, // L
    {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}, // M
    {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}, // N
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}, // O
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}, // P
    {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}, // Q
    {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}, // R
    {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}, // S
    {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}, // T
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}, // U
    {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}, // V
    {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}, // W
    {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}, // X
    {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}, // Y
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}, // Z
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}, // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}, // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}, // 2
    {0b11110, 0b00001, 0b00001, 0b01110, 0b00001, 0b00001, 0b11110}, // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}, // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}, // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}, // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}, // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}, // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}, // 9
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b00000, 0b00100}, // ?
}};

// Maps a character to its row in c_glyphs: letters of either case to 0 to 25, digits to 26 to 35,
// anything else to the question mark at 36. So c gives 2 and 7 gives 33. The result is always a
// valid index.
std::size_t GlyphIndex(char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<std::size_t>(c - 'a');
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::size_t>(c - 'A');
    if (c >= '0' && c <= '9')
        return 26 + static_cast<std::size_t>(c - '0');
    return 36;
}

// The first character of the first and of the last word.
std::string Initials(std::string_view name)
{
    std::string initials;
    // Stays npos while only one word has been seen, and later moves on to the start of each
    // further word.
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A word starts at a character that is not a blank and has a blank or nothing before it,
        // so runs of blanks do not count as words. "red big fox" gives "rf" and "fox" gives "f".
        if (name[i] != ' ' && (i == 0 || name[i - 1] == ' ')) {
            if (initials.empty())
                initials.push_back(name[i]);
            else
                last = i;
        }
    }
    if (last != std::string_view::npos)
        initials.push_back(name[last]);
    // The result is one or two bytes, never empty, and PictureFor relies on this when it works out
    // the width. A UTF-8 letter contributes its first byte, which GlyphIndex draws as a question
    // mark.
    return initials.empty() ? std::string("?") : initials;
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, so an empty IEND chunk takes 12 bytes. The type must have four
// characters, because exactly four are read.
void PutChunk(std::string& png, const char* type, const std::string& data)
{
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<char>((length >> shift) & 0xff));
    const std::string body = std::string(type, 4) + data;
    png += body;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(static_cast<char>((crc >> shift) & 0xff));
}

// Puts the highest byte first, as PNG wants its numbers: 300 becomes 00 00 01 2c.
std::string BigEndian(std::uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    return bytes;
}

} // namespace

// --- SocialNetwork ---

std::optional<std::string> SocialNetwork::Open(const std::string& dataDir)
{
    m_folder = dataDir + "/social";
    std::error_code error;
    // Folders that exist already are no error, so Open works on a new data folder and on a used
    // one.
    for (const char* sub : {"/pictures", "/photos"}) {
        std::filesystem::create_directories(m_folder + sub, error);
        if (error)
            return "cannot create " + m_folder + sub + ": " + error.message();
    }
    // Replaces the folder's permission bits, so only its owner keeps access to the pictures and
    // photos.
    std::filesystem::permissions(m_folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    if (auto failure = m_db.Open(dataDir + "/social.sqlite"))
        return failure;
    if (!m_db.Execute(c_schema))
        return "cannot create the social tables: " + m_db.LastError();
    return std::nullopt;
}

// Accepts 1 to 20 decimal digits. Ids made here have 17 digits, and the picture route in Install
// allows the same range. It checks the form only, not whether the account exists.
bool SocialNetwork::IsAccountId(std::string_view text)
{
    return !text.empty() && text.size() <= 20 && std::all_of(text.begin(), text.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
}

// Accepts 1 to 64 lower-case letters and underscores, such as user_friends; digits and capitals
// are refused.
bool SocialNetwork::IsPermissionName(std::string_view text)
{
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || c == '_';
    });
}

// Makes the row and the picture together. The name is checked first; then the next position is
// read, the row inserted and the picture file written, and the transaction is committed last. On
// failure the reason is put into error.
std::optional<SocialAccount> SocialNetwork::CreateAccount(std::string_view name, std::int64_t now, std::string& error)
{
    if (name.empty() || name.size() > c_nameLimit || !IsCleanText(name) || name.front() == ' ' || name.back() == ' ') {
        error = "a name is 1 to 64 bytes, without control characters or spaces at its ends";
        return std::nullopt;
    }
    // FindAccount searches ids and names with one text, so a name that looks like an id could hide
    // another account or be mistaken for it.
    if (IsAccountId(name)) {
        error = "a name cannot be all digits (it would read as an account id)";
        return std::nullopt;
    }
    Transaction transaction(m_db);
    // On an empty table MAX gives null and COALESCE turns it into 0, so the first account gets
    // position 1. The read and the insert share a transaction, so that both work on the same
    // highest position.
    Statement& count = m_db.Prepare("SELECT COALESCE(MAX(position), 0) + 1 FROM social_accounts");
    if (!count.Step()) {
        error = "the accounts cannot be read";
        return std::nullopt;
    }
    const std::int64_t position = count.Int(0);
    // The number is read first, and Reset then ends this query before the insert begins.
    count.Reset();
    // Position 1 gives the id 10000000000000001. The id is kept as text, so clients do not lose
    // digits by reading it as a floating-point number.
    SocialAccount account{std::to_string(c_firstAccountId + position), std::string(name), now};
    // The UNIQUE rule on the name makes the insert fail for a name in use, so no lookup is needed
    // beforehand.
    if (!m_db.Prepare("INSERT INTO social_accounts(position, id, name, created_at) VALUES(?1, ?2, ?3, ?4)")
             .Bind(1, position)
             .Bind(2, account.id)
             .Bind(3, account.name)
             .Bind(4, now)
             .Run()) {
        error = "the name \"" + account.name + "\" is taken";
        return std::nullopt;
    }
    const std::string picture = SocialEndpoints::PictureFor(name, c_pictureSide);
    std::ofstream file(PicturePath(account.id), std::ios::binary | std::ios::trunc);
    file.write(picture.data(), static_cast<std::streamsize>(picture.size()));
    file.close();
    // The picture is written before the commit, so an account that others can see has its file in
    // place. The file's state is read after close, when the buffered bytes have been written.
    if (!file.good() || !transaction.Commit()) {
        error = "the account could not be stored";
        return std::nullopt;
    }
    return account;
}

std::optional<SocialAccount> SocialNetwork::FindAccount(std::string_view idOrName)
{
    // One parameter serves both halves. CreateAccount keeps names from looking like ids, so at
    // most one half finds a row.
    Statement& find = m_db.Prepare("SELECT id, name, created_at FROM social_accounts WHERE id = ?1 "
                                   "UNION ALL SELECT id, name, created_at FROM social_accounts WHERE name = ?1 LIMIT 1");
    find.Bind(1, idOrName);
    std::optional<SocialAccount> account;
    if (find.Step())
        account = SocialAccount{find.Text(0), find.Text(1), find.Int(2)};
    // The texts were copied into the account above, because the row cannot be read after Reset.
    find.Reset();
    return account;
}

std::vector<SocialAccount> SocialNetwork::Accounts()
{
    std::vector<SocialAccount> accounts;
    // Positions grow by one with each account, so this is the order in which they were made.
    Statement& all = m_db.Prepare("SELECT id, name, created_at FROM social_accounts ORDER BY position");
    while (all.Step())
        accounts.push_back(SocialAccount{all.Text(0), all.Text(1), all.Int(2)});
    all.Reset();
    return accounts;
}

// Both arguments must be ids, not names: they are stored as given, and Friends joins them with the
// ids of the accounts. An account cannot befriend itself.
bool SocialNetwork::Befriend(std::string_view a, std::string_view b)
{
    if (a == b || !FindAccount(a) || !FindAccount(b))
        return false;
    Transaction transaction(m_db);
    // Writes the rows a, b and b, a, so AreFriends and Friends need to search in one direction
    // only. OR IGNORE lets an existing friendship be made again without an error, and the
    // transaction keeps the two rows together.
    for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        if (!m_db.Prepare("INSERT OR IGNORE INTO social_friends(account_id, friend_id) VALUES(?1, ?2)")
                 .Bind(1, x)
                 .Bind(2, y)
                 .Run())
            return false;
    }
    return transaction.Commit();
}

std::vector<SocialAccount> SocialNetwork::Friends(std::string_view id)
{
    std::vector<SocialAccount> friends;
    // The sorting by position also decides which friends an invite keeps when max_recipients cuts
    // the list.
    Statement& list = m_db.Prepare("SELECT a.id, a.name, a.created_at FROM social_friends f JOIN social_accounts a "
                                   "ON a.id = f.friend_id WHERE f.account_id = ?1 ORDER BY a.position");
    list.Bind(1, id);
    while (list.Step())
        friends.push_back(SocialAccount{list.Text(0), list.Text(1), list.Int(2)});
    list.Reset();
    return friends;
}

bool SocialNetwork::AreFriends(std::string_view a, std::string_view b)
{
    Statement& find = m_db.Prepare("SELECT 1 FROM social_friends WHERE account_id = ?1 AND friend_id = ?2");
    const bool found = find.Bind(1, a).Bind(2, b).Step();
    find.Reset();
    return found;
}

// Stores a new token and the granted permissions in one transaction. The token's text is given out
// only in this result; the table gets its digest, so a lost token cannot be read back and a new
// one has to be issued.
std::optional<SocialNetwork::Issued> SocialNetwork::IssueToken(std::string_view accountId,
                                                               const std::vector<std::string>& permissions,
                                                               std::int64_t now)
{
    Transaction transaction(m_db);
    Issued issued{std::string(c_tokenPrefix) + RandomText::Token(), now + c_tokenLifetimeSeconds};
    if (!m_db.Prepare("INSERT INTO social_tokens(digest, account_id, issued_at, expires_at) VALUES(?1, ?2, ?3, ?4)")
             .Bind(1, BackendStore::Digest(issued.token))
             .Bind(2, accountId)
             .Bind(3, now)
             .Bind(4, issued.expiresAt)
             .Run())
        return std::nullopt;
    // Permissions belong to the account, not to the token. A repeated grant replaces the old row,
    // and permissions not named here stay as they were.
    for (const auto& permission : permissions) {
        if (!m_db.Prepare("INSERT OR REPLACE INTO social_permissions(account_id, permission, status) "
                          "VALUES(?1, ?2, 'granted')")
                 .Bind(1, accountId)
                 .Bind(2, permission)
                 .Run())
            return std::nullopt;
    }
    if (!transaction.Commit())
        return std::nullopt;
    return issued;
}

std::optional<std::string> SocialNetwork::AccountOfToken(std::string_view token, std::int64_t now)
{
    if (!token.starts_with(c_tokenPrefix))
        return std::nullopt;
    // A token ends at the very second in expires_at: with expires_at 1000 it still works at 999
    // and no longer at 1000.
    Statement& find = m_db.Prepare("SELECT account_id FROM social_tokens WHERE digest = ?1 AND expires_at > ?2");
    find.Bind(1, BackendStore::Digest(token)).Bind(2, now);
    std::optional<std::string> account;
    if (find.Step())
        account = find.Text(0);
    find.Reset();
    return account;
}

bool SocialNetwork::KnowsToken(std::string_view token)
{
    // The time is left out on purpose of the answer: Caller needs a hit for an expired token too,
    // to say that it has expired.
    Statement& find = m_db.Prepare("SELECT 1 FROM social_tokens WHERE digest = ?1");
    const bool found = find.Bind(1, BackendStore::Digest(token)).Step();
    find.Reset();
    return found;
}

// Moves the end of the account's live tokens to now and does not delete them, so KnowsToken still
// finds them and Caller can report them as expired. The strict comparison leaves tokens that ended
// earlier untouched and out of the count. A failed update also gives 0.
int SocialNetwork::ExpireTokens(std::string_view accountId, std::int64_t now)
{
    if (!m_db.Prepare("UPDATE social_tokens SET expires_at = ?2 WHERE account_id = ?1 AND expires_at > ?2")
             .Bind(1, accountId)
             .Bind(2, now)
             .Run())
        return 0;
    return m_db.Changes();
}

std::vector<SocialNetwork::Permission> SocialNetwork::Permissions(std::string_view accountId)
{
    std::vector<Permission> permissions;
    Statement& list = m_db.Prepare(
        "SELECT permission, status FROM social_permissions WHERE account_id = ?1 ORDER BY permission");
    list.Bind(1, accountId);
    while (list.Step())
        permissions.push_back(Permission{list.Text(0), list.Text(1)});
    list.Reset();
    return permissions;
}

std::int64_t SocialNetwork::AddPost(const SocialPost& post)
{
    if (!m_db.Prepare("INSERT INTO social_posts(account_id, kind, recipients, message, details, file, created_at) "
                      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)")
             .Bind(1, post.accountId)
             .Bind(2, post.kind)
             .Bind(3, post.recipients)
             .Bind(4, post.message)
             .Bind(5, post.details)
             .Bind(6, post.file)
             .Bind(7, post.createdAt)
             .Run())
        return 0;
    // This is the number of the connection's latest insert, so it has to be read before another
    // one runs.
    return m_db.LastInsertId();
}

bool SocialNetwork::SetPostFile(std::int64_t id, std::string_view file)
{
    return m_db.Prepare("UPDATE social_posts SET file = ?2 WHERE id = ?1").Bind(1, id).Bind(2, file).Run();
}

std::vector<SocialPost> SocialNetwork::Posts(std::optional<std::string_view> accountId)
{
    std::vector<SocialPost> posts;
    Statement& list = m_db.Prepare("SELECT id, account_id, kind, recipients, message, details, file, created_at "
                                   "FROM social_posts WHERE ?1 IS NULL OR account_id = ?1 ORDER BY id");
    if (accountId)
        list.Bind(1, *accountId);
    else
        list.BindNull(1);
    while (list.Step()) {
        posts.push_back(SocialPost{list.Int(0), list.Text(1), list.Text(2), list.Text(3), list.Text(4), list.Text(5),
                                   list.Text(6), list.Int(7)});
    }
    list.Reset();
    return posts;
}

// --- SocialEndpoints ---

std::optional<std::string> SocialEndpoints::Configure(const std::string& dataDir)
{
    auto network = std::make_unique<SocialNetwork>();
    // The network is opened before the lock is taken, so requests do not wait for it. If opening
    // fails, the network in use so far stays in place.
    if (auto failure = network->Open(dataDir))
        return failure;
    std::lock_guard lock(g_mutex);
    g_network = std::move(network);
    return std::nullopt;
}

// Registers the routes. The base address comes as a function that is called on each request
// needing it, so it does not have to be known yet when the routes are installed.
void SocialEndpoints::Install(httplib::Server& server, std::function<std::string()> baseUrl)
{
    // Every route runs under the lock, with the network configured.
    const auto guarded = [](auto answer) {
        // The returned handler holds its own copy of answer, because the server calls it long
        // after Install has returned.
        return [answer](const httplib::Request& request, httplib::Response& response) {
            // The lock is held for the whole answer, so requests are handled one at a time and do
            // not mix their statements on the shared connection. It also keeps Configure from
            // replacing the network during an answer.
            std::lock_guard lock(g_mutex);
            if (!g_network) {
                Fail(response, 503, 2, "The social network is not configured");
                return;
            }
            answer(*g_network, request, response);
        };
    };
    server.Post("/social/v1/oauth/sign-in", guarded(AnswerSignIn));
    // A pattern has to match the whole path, so this route does not take requests for /me/friends
    // or the others below it.
    server.Get("/social/v1/me", guarded([baseUrl](SocialNetwork& network, const httplib::Request& request,
                                                  httplib::Response& response) {
                   AnswerMe(network, baseUrl(), request, response);
               }));
    server.Get("/social/v1/me/friends", guarded([baseUrl](SocialNetwork& network, const httplib::Request& request,
                                                          httplib::Response& response) {
                   AnswerFriends(network, baseUrl(), request, response);
               }));
    server.Get("/social/v1/me/permissions", guarded(AnswerPermissions));
    server.Post("/social/v1/me/apprequests", guarded(AnswerAppRequest));
    server.Post("/social/v1/me/feed", guarded(AnswerFeed));
    server.Post("/social/v1/me/photos", guarded(AnswerPhoto));
    // The captured digits become matches[1], the account id. The pattern allows the same 1 to 20
    // digits as IsAccountId.
    server.Get(R"(/social/v1/picture/([0-9]{1,20})\.png)",
               guarded([](SocialNetwork& network, const httplib::Request& request, httplib::Response& response) {
                   AnswerPicture(network, request.matches[1], response);
               }));
}

// Gives the account id of a live token. An unknown token, an expired one and a network that is not
// configured all give nothing, so the caller cannot tell them apart.
std::optional<std::string> SocialEndpoints::CheckToken(std::string_view token, std::int64_t now)
{
    std::lock_guard lock(g_mutex);
    if (!g_network)
        return std::nullopt;
    return g_network->AccountOfToken(token, now);
}

std::string SocialEndpoints::LoginDigest(std::string_view accountId)
{
    // The text before the id is part of the digest. Changing it would change every result, and
    // logins stored under the earlier digests would not be found.
    return BackendStore::Digest("social-account:" + std::string(accountId));
}

void SocialEndpoints::LinkFriends(BackendStore& store, std::int64_t userId, std::string_view accountId)
{
    std::lock_guard lock(g_mutex);
    // Calls the overload that does not lock, since the lock is already held here.
    if (g_network)
        LinkFriends(store, *g_network, userId, accountId);
}

void SocialEndpoints::LinkFriends(BackendStore& store, SocialNetwork& network, std::int64_t userId,
                                  std::string_view accountId)
{
    // Friends without a player on the backend are skipped. They are linked when this runs again,
    // for either side, after that player exists.
    for (const auto& friendAccount : network.Friends(accountId)) {
        const auto other = store.FindUserByLogin(c_facebook, LoginDigest(friendAccount.id));
        // Two friendly accounts may lead to the same player, and a player is not made a friend of
        // themselves.
        if (other && *other != userId)
            store.Befriend(userId, *other);
    }
}

// Draws a square picture: a background colour chosen from the name's digest with the white
// initials centred on it. The pixels are built in memory as raw rows, compressed with zlib and
// wrapped into PNG chunks. The same name and side give the same pixels, and an empty result means
// that compression failed.
std::string SocialEndpoints::PictureFor(std::string_view name, int side)
{
    // The game's own colours: red, yellow, blue, green, purple, orange.
    constexpr std::array<std::array<std::uint8_t, 3>, 6> colours{
        {{0xe2, 0x4b, 0x4b}, {0xe8, 0xb1, 0x20}, {0x3b, 0x82, 0xc4}, {0x4c, 0xa8, 0x5a}, {0x8e, 0x5b, 0xb8}, {0xe8, 0x7a, 0x2e}}};
    const std::string digest = BackendStore::Digest(name);
    // Only the first character of the digest counts: an a has the value 97, and 97 % 6 = 1 picks
    // yellow.
    const auto& colour = colours[static_cast<std::size_t>(digest[0]) % colours.size()];
    const std::string initials = Initials(name);
    const int count = static_cast<int>(initials.size());
    // A dot of the font becomes a square of this many pixels. Two letters are 5 + 1 + 5 = 11 dots
    // wide, and dividing by 14 leaves a margin: a side of 100 gives 7, or 10 for a single letter.
    // The lower bound of 1 prevents a division by zero below when the side is tiny.
    const int scale = std::max(1, side / (count == 1 ? 10 : 14));
    // Each letter has 5 dots with one dot between letters. With two letters at scale 7 this is 70
    // + 7 = 77, so left is 11 and top is 25 for a side of 100.
    const int textWidth = count * 5 * scale + (count - 1) * scale;
    const int left = (side - textWidth) / 2;
    const int top = (side - 7 * scale) / 2;

    std::string raw;
    // Each row has one filter byte and three bytes per pixel: 100 rows of 301 bytes make 30100.
    raw.reserve(static_cast<std::size_t>(side) * (static_cast<std::size_t>(side) * 3 + 1));
    for (int y = 0; y < side; ++y) {
        raw.push_back('\0'); // no filter
        for (int x = 0; x < side; ++x) {
            bool ink = false;
            const int gy = (y - top) / scale;
            // Division rounds towards zero, so a row just above the text also gives gy 0: (24 -
            // 25) / 7 is 0. The tests against top and left are needed to keep those pixels out.
            if (y >= top && gy < 7 && x >= left) {
                // A cell is six dots wide, five for the letter and one for the gap. At side 100
                // with two letters, x = 60 is 49 pixels into the text: 49 / 42 gives cell 1, and
                // (49 % 42) / 7 gives dot 1.
                const int cell = (x - left) / (6 * scale);
                const int gx = ((x - left) % (6 * scale)) / scale;
                // Dot 5 is the gap between letters, and cells after the last letter stay
                // background. The leftmost dot is bit 4 of a glyph row, hence the shift by 4 - gx.
                if (cell < count && gx < 5)
                    ink = (c_glyphs[GlyphIndex(initials[static_cast<std::size_t>(cell)])][static_cast<std::size_t>(gy)]
                           >> (4 - gx)) & 1;
            }
            for (std::size_t c = 0; c < 3; ++c)
                raw.push_back(static_cast<char>(ink ? 0xff : colour[c]));
        }
    }
    // compressBound gives the largest size the result can have. compress2 then replaces it with
    // the real size, and the text is cut to that below.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        return {};
    packed.resize(packedSize);

    // The length is given with the literal, as it is for the header bytes below. There it is
    // essential, because a plain string would end at the first zero byte.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // Width, height, 8 bits, colour type 2 (RGB), deflate, no filter choice, no interlace.
    PutChunk(png, "IHDR", BigEndian(static_cast<std::uint32_t>(side)) + BigEndian(static_cast<std::uint32_t>(side))
                              + std::string("\x08\x02\x00\x00\x00", 5));
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

namespace {

constexpr const char* c_adminUsage =
    "usage: zindle-server social COMMAND [--data-dir DIR]\n"
    "The stand-in social network of a server's data folder (also while it runs).\n"
    "  add NAME              makes an account (with a picture of its initials)\n"
    "  befriend A B          makes two accounts (ids or names) friends; their players, once\n"
    "                        signed in, become friends on the backend's boards and inbox\n"
    "  accounts              lists the accounts: id, name, friends, live tokens, created\n"
    "  expire A              makes every access token of an account expire\n"
    "  posts [A]             lists the invites, feed posts and photos (of one account)\n";

// Writes control characters as escapes, so a tab is shown as \x09. The lists put a tab between
// columns and a line break after each row, and a name or message containing one would break that
// layout. Bytes from 0x80 up pass through, so UTF-8 text stays readable.
std::string Printable(const std::string& text)
{
    std::string shown;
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

// Runs one command and gives the exit code: 0 for success, 1 when the work failed, 2 for wrong
// usage. Normal results go to out and messages about errors to err.
int SocialEndpoints::Admin(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    std::string dataDir = CommandLine::DefaultDataDir();
    std::vector<std::string> words;
    // Starts at 2 because the program's name and the word social come first. The option may stand
    // before or after the command's own words, and the last one given counts.
    for (int i = 2; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help") {
            out << c_adminUsage;
            return 0;
        }
        if (word == "--data-dir") {
            if (i + 1 >= argc) {
                err << "zindle-server social: --data-dir needs a value\n";
                return 2;
            }
            // Moves i past the value, so that it is not also taken as a word of the command.
            dataDir = argv[++i];
            continue;
        }
        words.push_back(word);
    }
    // Counts the words after the command itself, so befriend with two accounts is expect(2, 2).
    const auto expect = [&](std::size_t lowest, std::size_t highest) {
        return !words.empty() && words.size() - 1 >= lowest && words.size() - 1 <= highest;
    };
    // Checking name and word count together here lets the branches below use words[1] and words[2]
    // without testing for them.
    const bool known = (words.size() && words[0] == "add" && expect(1, 1))
        || (words.size() && words[0] == "befriend" && expect(2, 2))
        || (words.size() && words[0] == "accounts" && expect(0, 0))
        || (words.size() && words[0] == "expire" && expect(1, 1))
        || (words.size() && words[0] == "posts" && expect(0, 1));
    if (!known) {
        err << c_adminUsage;
        return 2;
    }
    std::error_code fsError;
    // The result is not looked at here; if the folder cannot be made, Open fails on it and gives
    // the reason.
    std::filesystem::create_directories(dataDir, fsError);
    SocialNetwork network;
    if (auto failure = network.Open(dataDir)) {
        err << "zindle-server social: " << *failure << "\n";
        return 1;
    }
    // Reports a missing account itself, so its callers only have to return.
    const auto find = [&](const std::string& text) {
        auto account = network.FindAccount(text);
        if (!account)
            err << "zindle-server social: no account has the id or name \"" << Printable(text) << "\"\n";
        return account;
    };
    const std::string& command = words[0];
    if (command == "add") {
        std::string error;
        const auto account = network.CreateAccount(words[1], Now(), error);
        if (!account) {
            err << "zindle-server social: " << error << "\n";
            return 1;
        }
        out << account->id << "\t" << Printable(account->name) << "\n";
        return 0;
    }
    if (command == "befriend") {
        const auto a = find(words[1]);
        // The second account is looked up only if the first was found, so only one error is
        // printed.
        const auto b = a ? find(words[2]) : std::nullopt;
        if (!a || !b)
            return 1;
        // Both words are resolved to ids first, so naming one account by its id and again by its
        // name is noticed.
        if (a->id == b->id || !network.Befriend(a->id, b->id)) {
            err << "zindle-server social: cannot make " << Printable(a->name) << " and " << Printable(b->name)
                << " friends\n";
            return 1;
        }
        BackendStore store;
        if (auto failure = store.Open(dataDir + "/backend.sqlite")) {
            err << "zindle-server social: cannot open the backend database: " << *failure << "\n";
            return 1;
        }
        // Without a player for the first account there is nothing to link yet. Otherwise all
        // friends of that account are gone through, not just the new one.
        if (const auto user = store.FindUserByLogin(c_facebook, LoginDigest(a->id)))
            LinkFriends(store, network, *user, a->id);
        out << Printable(a->name) << " and " << Printable(b->name) << " are friends\n";
        return 0;
    }
    if (command == "accounts") {
        out << "id\tname\tfriends\tcreated\n";
        for (const auto& account : network.Accounts()) {
            out << account.id << "\t" << Printable(account.name) << "\t" << network.Friends(account.id).size() << "\t"
                << account.createdAt << "\n";
        }
        return 0;
    }
    if (command == "expire") {
        const auto account = find(words[1]);
        if (!account)
            return 1;
        out << network.ExpireTokens(account->id, Now()) << " tokens of " << Printable(account->name) << " expired\n";
        return 0;
    }
    // Declared outside the condition because Posts gets a view of its id, which must stay valid
    // during the call.
    std::optional<SocialAccount> account;
    // With one word the first test is false, no lookup is made, and the posts of all accounts are
    // listed.
    if (words.size() == 2 && !(account = find(words[1])))
        return 1;
    out << "id\tkind\tfrom\tto\tmessage\tdetails\tfile\n";
    for (const auto& post : network.Posts(account ? std::optional<std::string_view>(account->id) : std::nullopt)) {
        out << post.id << "\t" << post.kind << "\t" << post.accountId << "\t" << post.recipients << "\t"
            << Printable(post.message) << "\t" << post.details << "\t" << post.file << "\n";
    }
    return 0;
}

} // namespace Zindle::Server
