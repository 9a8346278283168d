/*
 * Answers the two reward routes from one SQLite table that both handlers create on demand. Create
 * checks the request, stores a row under a fresh guid and answers the guid; Award finds that row
 * by guid and by the calling player, marks it as claimed and answers its content. The claimed_at
 * column carries the state between them: it is null until Award sets it, and a row with a value
 * there is refused from then on.
 */
#include "server/src/RewardEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RandomText.h"

#include <limits>
#include <string>

namespace Zindle::Server {

namespace {

constexpr int c_rewardNotValid = 30010;
constexpr int c_rewardAlreadyClaimed = 30011;
// Counted in bytes of the stored text, after any JSON value has been minified.
constexpr std::size_t c_dataLimit = 4096;

std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Both handlers call this before their first query, so neither depends on the other having run. IF
// NOT EXISTS makes the repeated calls harmless.
void EnsureTables(BackendStore& store)
{
    store.Db().Execute("CREATE TABLE IF NOT EXISTS rewards("
                       "  guid TEXT PRIMARY KEY,"
                       "  user_id INTEGER NOT NULL,"
                       "  item INTEGER NOT NULL,"
                       "  amount INTEGER NOT NULL,"
                       "  data TEXT,"
                       "  data_is_text INTEGER NOT NULL,"
                       "  created_by INTEGER NOT NULL,"
                       "  created_at INTEGER NOT NULL,"
                       "  claimed_at INTEGER)");
}

// The request's numbers arrive as 64-bit integers; this keeps amount and item in the 32-bit range,
// so 2147483648 is refused.
bool InInt32(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

Reply Create(RequestContext& context)
{
    EnsureTables(context.store);
    const auto reward = JsonFields::Object(context.message, "reward");
    const auto user = reward ? JsonFields::Integer(*reward, "user") : std::nullopt;
    const auto amount = reward ? JsonFields::Integer(*reward, "amount") : std::nullopt;
    const auto item = reward ? JsonFields::Integer(*reward, "item") : std::nullopt;
    // The order matters: the optionals are tested before they are dereferenced. An item of 0 is
    // accepted, an amount of 0 is not. A missing "reward" leaves all three empty and ends here
    // too, so reward can be dereferenced further down.
    if (!user || !amount || !item || !InInt32(*amount) || !InInt32(*item) || *amount <= 0 || *item < 0) {
        return Reply::Error(c_rewardNotValid, "\"reward\" needs a \"user\", a positive \"amount\" and an \"item\"");
    }
    if (*user != context.userId && !context.store.AreFriends(context.userId, *user)) {
        return Reply::Error(c_rewardNotValid, "Rewards can be made only for yourself or a friend");
    }
    // The friend check above is skipped for the caller's own id, so the player's existence is
    // checked for both cases here.
    if (!context.store.LoadUser(*user)) {
        return Reply::Error(c_rewardNotValid, "No such player");
    }
    std::optional<std::string> data;
    bool dataIsText = false;
    // A missing "data" and an explicit null are treated alike: both leave data empty.
    if (const auto given = JsonFields::Member(*reward, "data"); given && !given->is_null()) {
        std::string_view text;
        if (given->get_string().get(text) == simdjson::SUCCESS) {
            data = std::string(text);
            dataIsText = true;
        } else {
            // Any other JSON value is kept as its compact text, so {"a": 1} is stored as {"a":1}.
            // The limit below is applied to that shorter form.
            data = simdjson::minify(*given);
        }
        if (data->size() > c_dataLimit) {
            return Reply::Error(c_rewardNotValid, "The reward's data is too long");
        }
    }
    const std::string guid = RandomText::Guid();
    auto& insert = context.store.Db().Prepare(
        "INSERT INTO rewards(guid, user_id, item, amount, data, data_is_text, created_by, created_at) "
        "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    // Parameter 5 is bound only when there is data. SQLite reads an unbound parameter as NULL,
    // which Award answers as a JSON null.
    insert.Bind(1, guid).Bind(2, *user).Bind(3, *item).Bind(4, *amount).Bind(6, dataIsText ? 1 : 0);
    if (data) {
        insert.Bind(5, *data);
    }
    insert.Bind(7, context.userId).Bind(8, context.now);
    if (!insert.Run()) {
        return Reply::Error(BackendErrors::InternalError, "The reward could not be stored");
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("guid");
    JsonFields::WriteText(writer, guid);
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

Reply Award(RequestContext& context)
{
    EnsureTables(context.store);
    const auto guid = JsonFields::Text(context.message, "guid");
    if (!guid || guid->empty() || guid->size() > 64) {
        return Reply::Error(c_rewardNotValid, "\"guid\" is required");
    }
    // The transaction covers both the check of claimed_at and its update, so the two belong to one
    // unit of work.
    Transaction transaction(context.store.Db());
    auto& find = context.store.Db().Prepare(
        "SELECT item, amount, data, claimed_at FROM rewards WHERE guid = ?1 AND user_id = ?2");
    // The player is part of the lookup, so another player's guid gives the same answer as an
    // unknown one.
    find.Bind(1, *guid).Bind(2, context.userId);
    if (!find.Step()) {
        find.Reset();
        return Reply::Error(c_rewardNotValid, "No such reward");
    }
    // The columns are copied out before Reset, which ends the row they are read from.
    const std::int64_t item = find.Int(0);
    const std::int64_t amount = find.Int(1);
    const std::optional<std::string> data = find.IsNull(2) ? std::nullopt : std::optional<std::string>(find.Text(2));
    const bool claimed = !find.IsNull(3);
    find.Reset();
    if (claimed) {
        return Reply::Error(c_rewardAlreadyClaimed, "The reward was claimed already");
    }
    auto& mark = context.store.Db().Prepare("UPDATE rewards SET claimed_at = ?1 WHERE guid = ?2");
    mark.Bind(1, context.now).Bind(2, *guid);
    // The reward is answered only after the commit has succeeded; a failed update or commit must
    // not hand out the item.
    if (!mark.Run() || !transaction.Commit()) {
        return Reply::Error(BackendErrors::InternalError, "The reward could not be claimed");
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("guid");
    JsonFields::WriteText(writer, *guid);
    // The list holds exactly one entry, since a row stores one item.
    writer.Key("items");
    writer.StartArray();
    writer.StartObject();
    writer.Key("type");
    writer.Int64(item);
    writer.Key("amount");
    writer.Int64(amount);
    writer.Key("data");
    if (data) {
        JsonFields::WriteText(writer, *data);
    } else {
        writer.Null();
    }
    writer.EndObject();
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

} // namespace

void RewardEndpoints::Register(EndpointTable& table)
{
    table["/reward/create"] = Endpoint{true, Create};
    table["/reward/award"] = Endpoint{true, Award};
}

} // namespace Zindle::Server
