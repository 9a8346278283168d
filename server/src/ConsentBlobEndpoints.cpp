/*
 * Answers the consent, cloud login and blob requests from three tables of its own in the backend's
 * database. Each handler first makes sure the tables exist, then works on the rows of
 * context.userId and builds its JSON reply by hand. The cloud login has to come before the first
 * new blob, because NewBlob compares the identity sent by the client with the one CloudLogin
 * stored. Only a blob's owner, type and creation time are recorded here; its path is derived from
 * them and the id, and its content is not kept in the table.
 */
#include "server/src/ConsentBlobEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RandomText.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

namespace Zindle::Server {

namespace {

// Marks failures to issue or match a cloud identity, as opposed to the BackendErrors codes used
// for the other refusals.
constexpr int c_awsError = 120001;
constexpr std::size_t c_typeLimit = 64;
// Counted per user and type, so a user may hold this many of each type.
constexpr std::int64_t c_blobsPerType = 100;
constexpr std::size_t c_idListLimit = 1000;

std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Repeating this on every request is harmless because of IF NOT EXISTS. It must precede the first
// Prepare, as SQLite cannot compile a statement that names a missing table.
void EnsureTables(BackendStore& store)
{
    store.Db().Execute("CREATE TABLE IF NOT EXISTS consents("
                       "  user_id INTEGER PRIMARY KEY,"
                       "  action TEXT NOT NULL,"
                       "  updated_at INTEGER NOT NULL)");
    store.Db().Execute("CREATE TABLE IF NOT EXISTS cloud_identities("
                       "  user_id INTEGER PRIMARY KEY,"
                       "  identity TEXT NOT NULL UNIQUE,"
                       "  token_digest TEXT NOT NULL,"
                       "  issued_at INTEGER NOT NULL)");
    // AUTOINCREMENT stops SQLite from reusing the id of a deleted row, so the path of a deleted
    // blob is not handed out again for a new one.
    store.Db().Execute("CREATE TABLE IF NOT EXISTS blobs("
                       "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "  user_id INTEGER NOT NULL,"
                       "  type TEXT NOT NULL,"
                       "  created_at INTEGER NOT NULL)");
}

// The identity stored for the user, or nothing if CloudLogin has not issued one yet.
std::optional<std::string> Identity(BackendStore& store, std::int64_t userId)
{
    auto& find = store.Db().Prepare("SELECT identity FROM cloud_identities WHERE user_id = ?1");
    find.Bind(1, userId);
    std::optional<std::string> identity;
    if (find.Step()) {
        identity = find.Text(0);
    }
    // The column is read before the reset, which ends the statement's hold on its row and on the
    // database.
    find.Reset();
    return identity;
}

// Compares ASCII ranges directly, so the locale has no influence. A slash is refused, which keeps
// the type from adding segments to the path made in WriteBlob.
bool IsPlainType(std::string_view type)
{
    return !type.empty() && type.size() <= c_typeLimit && std::all_of(type.begin(), type.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
                      || c == '.';
           });
}

// A user without a row gets status "needed" and action "none". Any stored answer, a rejection
// included, gives "completed", so the status tells whether the user answered and the action tells
// how.
Reply Check(RequestContext& context)
{
    EnsureTables(context.store);
    auto& find = context.store.Db().Prepare("SELECT action FROM consents WHERE user_id = ?1");
    find.Bind(1, context.userId);
    std::optional<std::string> action;
    if (find.Step()) {
        action = find.Text(0);
    }
    find.Reset();
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("consent");
    writer.StartObject();
    writer.Key("name");
    writer.String("Zindle privacy");
    writer.Key("priority");
    writer.Int(1);
    writer.Key("consent_scheme");
    writer.StartObject();
    writer.Key("opt");
    writer.StartObject();
    writer.Key("incenvitised");
    writer.Bool(false);
    writer.Key("scheme_id");
    writer.String("GDPR");
    writer.Key("user_action_type");
    writer.String("opt_in");
    writer.EndObject();
    writer.EndObject();
    writer.EndObject();
    writer.Key("messages");
    writer.StartArray();
    writer.StartObject();
    writer.Key("message_type");
    writer.String("CONSENT_MESSAGE_DEFAULT");
    writer.Key("message");
    writer.String("May we use your game data to improve Zindle?");
    writer.EndObject();
    writer.EndArray();
    writer.Key("status");
    writer.String(action ? "completed" : "needed");
    writer.Key("action");
    JsonFields::WriteText(writer, action.value_or("none"));
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply Update(RequestContext& context)
{
    EnsureTables(context.store);
    const auto action = JsonFields::Text(context.message, "action");
    // "none" is not accepted, so an answer can be changed through this request but not withdrawn
    // to the unanswered state.
    if (!action || (*action != "rejected" && *action != "opt_in" && *action != "opt_out")) {
        return Reply::Error(BackendErrors::Unknown, "\"action\" must be rejected, opt_in or opt_out");
    }
    // user_id is the primary key, so a new answer replaces the old row and only the latest action
    // and time remain.
    auto& write = context.store.Db().Prepare(
        "INSERT OR REPLACE INTO consents(user_id, action, updated_at) VALUES(?1, ?2, ?3)");
    write.Bind(1, context.userId).Bind(2, *action).Bind(3, context.now);
    if (!write.Run()) {
        return Reply::Error(BackendErrors::InternalError, "The consent could not be stored");
    }
    return Reply::Json("{}");
}

// Keeps the identity stable across logins while issuing a new token each time. NewBlob depends on
// that stability: a client may go on using an identity from an earlier login.
Reply CloudLogin(RequestContext& context)
{
    EnsureTables(context.store);
    std::string identity = Identity(context.store, context.userId).value_or("local:" + RandomText::Guid());
    const std::string token = RandomText::Token();
    auto& write = context.store.Db().Prepare(
        "INSERT OR REPLACE INTO cloud_identities(user_id, identity, token_digest, issued_at) VALUES(?1, ?2, ?3, ?4)");
    // Only the digest is stored, so the reply below is the one place where the token itself
    // appears. Replacing the row also drops the digest of the previous token.
    write.Bind(1, context.userId).Bind(2, identity).Bind(3, BackendStore::Digest(token)).Bind(4, context.now);
    if (!write.Run()) {
        return Reply::Error(c_awsError, "The cloud identity could not be issued");
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("aws_creds");
    writer.StartObject();
    writer.Key("IdentityId");
    JsonFields::WriteText(writer, identity);
    writer.Key("Token");
    JsonFields::WriteText(writer, token);
    writer.EndObject();
    writer.Key("aws_role_arn");
    writer.String("local:role/zindle-player");
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// The path is computed from the row each time: user 7, type "save" and id 12 give
// "blobs/7/save/12". Changing this format changes the paths reported for existing blobs too.
void WriteBlob(JsonWriter& writer, std::int64_t id, std::int64_t userId, std::string_view type)
{
    writer.StartObject();
    writer.Key("path");
    JsonFields::WriteText(writer, "blobs/" + std::to_string(userId) + "/" + std::string(type) + "/" + std::to_string(id));
    writer.Key("id");
    writer.Int64(id);
    writer.EndObject();
}

Reply NewBlob(RequestContext& context)
{
    EnsureTables(context.store);
    const auto type = JsonFields::Text(context.message, "type");
    const auto identity = JsonFields::Text(context.message, "aws_identity");
    if (!type || !IsPlainType(*type)) {
        return Reply::Error(BackendErrors::Unknown, "\"type\" must be 1 to 64 letters, digits, '.', '_' or '-'");
    }
    // A user who has not been through CloudLogin has no issued identity and is refused here,
    // whatever the request claims.
    const auto issued = Identity(context.store, context.userId);
    if (!identity || !issued || *identity != *issued) {
        return Reply::Error(c_awsError, "\"aws_identity\" is not the identity issued to you");
    }
    // The count and the insert share one transaction, so the limit is judged on the same state the
    // row is added to. The error returns below leave without committing.
    Transaction transaction(context.store.Db());
    auto& count = context.store.Db().Prepare("SELECT COUNT(*) FROM blobs WHERE user_id = ?1 AND type = ?2");
    count.Bind(1, context.userId).Bind(2, *type);
    const std::int64_t held = count.Step() ? count.Int(0) : 0;
    count.Reset();
    // With 99 blobs held the request passes and makes 100; with 100 it is refused.
    if (held >= c_blobsPerType) {
        return Reply::Error(BackendErrors::Unknown, "Too many blobs of this type");
    }
    auto& insert = context.store.Db().Prepare("INSERT INTO blobs(user_id, type, created_at) VALUES(?1, ?2, ?3)");
    insert.Bind(1, context.userId).Bind(2, *type).Bind(3, context.now);
    if (!insert.Run()) {
        return Reply::Error(BackendErrors::InternalError, "The blob could not be stored");
    }
    // Read right after the insert, since another insert on this connection would change it.
    const std::int64_t id = context.store.Db().LastInsertId();
    transaction.Commit();
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    WriteBlob(writer, id, context.userId, *type);
    return Reply::Json(Finish(buffer));
}

Reply Blobs(RequestContext& context)
{
    EnsureTables(context.store);
    const auto type = JsonFields::Text(context.message, "type");
    auto& list = context.store.Db().Prepare(
        "SELECT id, type FROM blobs WHERE user_id = ?1 AND (?2 = 0 OR type = ?3) ORDER BY id");
    // The second parameter switches the filter: without a type it is 0, the condition holds for
    // every row of the user and the third parameter has no effect. A type nobody stored simply
    // gives an empty list.
    list.Bind(1, context.userId).Bind(2, type ? 1 : 0).Bind(3, type.value_or(""));
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("blobs");
    writer.StartArray();
    while (list.Step()) {
        WriteBlob(writer, list.Int(0), context.userId, list.Text(1));
    }
    list.Reset();
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

// Has three outcomes: an absent or null member gives an empty set with given false, a well-formed
// list gives its ids with given true, and a malformed or overlong list gives nullopt. The flag is
// what separates a missing list from an empty one. The length limit applies before duplicates
// collapse in the set.
std::optional<std::set<std::int64_t>> Ids(const RequestContext& context, std::string_view key, bool& given)
{
    const auto member = JsonFields::Member(context.message, key);
    given = member.has_value() && !member->is_null();
    std::set<std::int64_t> ids;
    if (!given) {
        return ids;
    }
    const auto list = JsonFields::Array(context.message, key);
    if (!list || list->size() > c_idListLimit) {
        return std::nullopt;
    }
    for (auto element : *list) {
        const auto id = JsonFields::Integer(element);
        if (!id) {
            return std::nullopt;
        }
        ids.insert(*id);
    }
    return ids;
}

// Without "ids" the request covers all the user's blobs of the type; exclusions win over both
// forms. With blobs 1, 2 and 3, excluding 2 alone deletes 1 and 3, while ids 1 and 2 with 2
// excluded delete only 1. An empty "ids" list deletes nothing.
Reply DeleteBlobs(RequestContext& context)
{
    EnsureTables(context.store);
    const auto type = JsonFields::Text(context.message, "type");
    if (!type || !IsPlainType(*type)) {
        return Reply::Error(BackendErrors::Unknown, "\"type\" must be 1 to 64 letters, digits, '.', '_' or '-'");
    }
    bool specific = false;
    bool excluding = false;
    const auto ids = Ids(context, "ids", specific);
    const auto excluded = Ids(context, "excluded_ids", excluding);
    if (!ids || !excluded) {
        return Reply::Error(BackendErrors::Unknown, "\"ids\" and \"excluded_ids\" must be lists of numbers");
    }
    // Ids are gathered first and deleted after the SELECT is reset, because SQLite leaves it
    // undefined what a running query sees of rows changed under it. Requested ids of other users
    // or types never get in, as the query does not return them.
    std::vector<std::int64_t> doomed;
    auto& list = context.store.Db().Prepare("SELECT id FROM blobs WHERE user_id = ?1 AND type = ?2");
    list.Bind(1, context.userId).Bind(2, *type);
    while (list.Step()) {
        const std::int64_t id = list.Int(0);
        if ((!specific || ids->count(id) > 0) && excluded->count(id) == 0) {
            doomed.push_back(id);
        }
    }
    list.Reset();
    // One transaction turns the deletes into a single commit, so other connections see them take
    // effect together.
    Transaction transaction(context.store.Db());
    for (std::int64_t id : doomed) {
        auto& remove = context.store.Db().Prepare("DELETE FROM blobs WHERE id = ?1 AND user_id = ?2");
        remove.Bind(1, id).Bind(2, context.userId);
        remove.Run();
    }
    transaction.Commit();
    return Reply::Json("{}");
}

} // namespace

// Only the routes are entered here. No store is at hand at this point, which is why the tables are
// created by the handlers.
void ConsentBlobEndpoints::Register(EndpointTable& table)
{
    table["/consent/v1/check"] = Endpoint{true, Check};
    table["/consent/v1/update"] = Endpoint{true, Update};
    table["/aws/login"] = Endpoint{true, CloudLogin};
    table["/blob/get_new"] = Endpoint{true, NewBlob};
    table["/blob/get"] = Endpoint{true, Blobs};
    table["/blob/delete"] = Endpoint{true, DeleteBlobs};
}

} // namespace Zindle::Server
