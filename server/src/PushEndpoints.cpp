/*
 * Hands push messages to polling devices, keeping one push_tokens row per token with its owner and
 * the highest message id already dealt with. RegisterToken sets that mark to the caller's newest
 * message; Pending answers with pushes above the mark and then raises it. Both reduce the token to
 * a digest first and create the table if needed, so either may be the first request to arrive.
 */
#include "server/src/PushEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"

#include <algorithm>

namespace Zindle::Server {

namespace {

constexpr std::size_t c_tokenMin = 16;
constexpr std::size_t c_tokenMax = 128;
// Counts pushes only; messages without push text are passed over without using up the allowance.
constexpr std::size_t c_pushesPerAnswer = 10;

bool IsToken(std::string_view token)
{
    return token.size() >= c_tokenMin && token.size() <= c_tokenMax
        && std::all_of(token.begin(), token.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'
                   || c == '_' || c == '.';
           });
}

// Runs on each request and does nothing once the table exists. It has to come before a statement
// naming push_tokens is prepared.
bool EnsureTable(Database& db)
{
    return db.Execute("CREATE TABLE IF NOT EXISTS push_tokens ("
                      "token_digest TEXT PRIMARY KEY, user_id INTEGER NOT NULL, "
                      "delivered_msg_id INTEGER NOT NULL, registered_at INTEGER NOT NULL)");
}

std::optional<std::string> TokenDigest(RequestContext& context)
{
    const auto token = JsonFields::Text(context.message, "token");
    if (!token || !IsToken(*token))
        return std::nullopt;
    return BackendStore::Digest(*token);
}

Reply RegisterToken(RequestContext& context)
{
    const auto digest = TokenDigest(context);
    if (!digest)
        return Reply::Error(BackendErrors::Unknown, "\"token\" is missing or malformed");
    Database& db = context.store.Db();
    if (!EnsureTable(db))
        return Reply::Error(BackendErrors::InternalError, "The push token could not be stored");
    // COALESCE turns "no messages yet" into 0, so the player's first message will lie above the
    // mark.
    Statement& latest = db.Prepare("SELECT COALESCE(MAX(id), 0) FROM messages WHERE recipient_id = ?1");
    latest.Bind(1, context.userId);
    const std::int64_t watermark = latest.Step() ? latest.Int(0) : 0;
    latest.Reset();
    // The WHERE clause leaves the row alone when the same player registers again; otherwise each
    // restart of the game would lift the mark past pushes not yet fetched. A new owner gets a mark
    // from their own messages.
    Statement& store = db.Prepare(
        "INSERT INTO push_tokens (token_digest, user_id, delivered_msg_id, registered_at) VALUES (?1, ?2, ?3, ?4) "
        "ON CONFLICT(token_digest) DO UPDATE SET user_id = ?2, delivered_msg_id = ?3, registered_at = ?4 "
        "WHERE push_tokens.user_id <> ?2");
    if (!store.Bind(1, *digest).Bind(2, context.userId).Bind(3, watermark).Bind(4, context.now).Run())
        return Reply::Error(BackendErrors::InternalError, "The push token could not be stored");
    return Reply::Json("{}");
}

Reply Pending(RequestContext& context)
{
    const auto digest = TokenDigest(context);
    if (!digest)
        return Reply::Error(BackendErrors::Unknown, "\"token\" is missing or malformed");
    Database& db = context.store.Db();
    if (!EnsureTable(db))
        return Reply::Error(BackendErrors::InternalError, "The pushes could not be read");
    Statement& find = db.Prepare("SELECT user_id, delivered_msg_id FROM push_tokens WHERE token_digest = ?1");
    find.Bind(1, *digest);
    const bool found = find.Step();
    // Both columns are taken out before Reset gives up the row.
    const std::int64_t owner = found ? find.Int(0) : 0;
    std::int64_t delivered = found ? find.Int(1) : 0;
    find.Reset();
    // An unregistered token and another player's token get the same answer, so the caller cannot
    // tell which it was.
    if (!found || owner != context.userId)
        return Reply::Error(BackendErrors::Unknown, "Unknown push token");

    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("pushes");
    writer.StartArray();
    std::int64_t newest = delivered;
    std::size_t handed = 0;
    // Relies on messages arriving in ascending id order, since the loop stops at the eleventh
    // push. With the mark at 40 and pushes 41 to 52 waiting, it hands out 41 to 50 and sets the
    // mark to 50; the next query brings 51 and 52.
    for (const auto& message : context.store.MessagesFor(context.userId, context.now)) {
        if (message.id <= delivered)
            continue;
        const bool isPush = message.pushTitle && message.pushMessage;
        // The rest stay pending for the next query.
        if (isPush && handed == c_pushesPerAnswer)
            break;
        // Raised for messages without push text too, so they are not looked at again on the next
        // query.
        newest = std::max(newest, message.id);
        if (!isPush)
            continue;
        ++handed;
        writer.StartObject();
        writer.Key("msg_id");
        writer.Int64(message.id);
        writer.Key("title");
        JsonFields::WriteText(writer, *message.pushTitle);
        writer.Key("message");
        JsonFields::WriteText(writer, *message.pushMessage);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    // The mark is stored before the answer is returned; if that fails, the caller gets an error
    // and the pushes stay pending.
    if (newest != delivered) {
        Statement& mark = db.Prepare("UPDATE push_tokens SET delivered_msg_id = ?2 WHERE token_digest = ?1");
        if (!mark.Bind(1, *digest).Bind(2, newest).Run())
            return Reply::Error(BackendErrors::InternalError, "The pushes could not be marked");
    }
    return Reply::Json(std::string(buffer.GetString(), buffer.GetSize()));
}

} // namespace

void PushEndpoints::Register(EndpointTable& table)
{
    table["/push/register"] = Endpoint{true, RegisterToken};
    table["/push/pending"] = Endpoint{true, Pending};
}

} // namespace Zindle::Server
