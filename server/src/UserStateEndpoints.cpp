/*
 * Keeps two records for a user in tables of its own: a private JSON document guarded by a version,
 * and a short public text. A private write compares versions first: it either replaces the
 * document under a fresh version, which the client must send next time, or hands back what is
 * stored. Public writes carry no version, so the last one wins. The handlers call EnsureTables
 * before they prepare a statement, because SQLite cannot prepare one for a table that does not
 * exist.
 */
#include "server/src/UserStateEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RandomText.h"

#include <optional>
#include <string>

namespace Zindle::Server {

namespace {

constexpr std::size_t c_documentLimit = 64 * 1024;
constexpr std::size_t c_publicLimit = 1024;
constexpr std::size_t c_idsLimit = 100;

std::string Finish(rapidjson::StringBuffer& buffer)
{
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Can be repeated at every request, since existing tables and their rows are left alone. The
// primary key on user_id allows one row per user, which is what makes INSERT OR REPLACE overwrite
// the old one.
void EnsureTables(BackendStore& store)
{
    store.Db().Execute("CREATE TABLE IF NOT EXISTS user_states("
                       "  user_id INTEGER PRIMARY KEY,"
                       "  version TEXT NOT NULL,"
                       "  data TEXT NOT NULL,"
                       "  updated_at INTEGER NOT NULL)");
    store.Db().Execute("CREATE TABLE IF NOT EXISTS public_states("
                       "  user_id INTEGER PRIMARY KEY,"
                       "  state TEXT NOT NULL,"
                       "  updated_at INTEGER NOT NULL)");
}

struct Stored {
    std::string version;
    std::string data;
};

std::optional<Stored> Load(BackendStore& store, std::int64_t userId)
{
    auto& find = store.Db().Prepare("SELECT version, data FROM user_states WHERE user_id = ?1");
    find.Bind(1, userId);
    std::optional<Stored> stored;
    if (find.Step()) {
        // The texts are copied into strings before Reset, since SQLite's column text does not stay
        // valid after it.
        stored = Stored{find.Text(0), find.Text(1)};
    }
    find.Reset();
    return stored;
}

// {"KEY": {"version": V, "data": D}}, the data copied as stored (compact JSON).
std::string StateAnswer(std::string_view key, const Stored& stored)
{
    // The data goes in without quoting because it is already JSON, and quoting would turn the
    // object into a string. Key "state", version "v1" and data {"a":1} give
    // {"state":{"version":"v1","data":{"a":1}}}.
    return "{" + JsonFields::Quoted(key) + ":{\"version\":" + JsonFields::Quoted(stored.version) + ",\"data\":" + stored.data
           + "}}";
}

Reply LoadState(RequestContext& context)
{
    EnsureTables(context.store);
    const auto stored = Load(context.store, context.userId);
    return Reply::Json(stored ? StateAnswer("state", *stored) : std::string("{}"));
}

Reply Write(RequestContext& context)
{
    EnsureTables(context.store);
    const auto state = JsonFields::Object(context.message, "state");
    // Without a "state" object both the version and the data are none, so one test below covers
    // all three.
    const auto version = state ? JsonFields::Text(*state, "version") : std::nullopt;
    const auto data = state ? JsonFields::Object(*state, "data") : std::nullopt;
    if (!version || !data) {
        return Reply::Error(BackendErrors::Unknown, "\"state\" needs a text \"version\" and an object \"data\"");
    }
    // The limit applies to the compacted text, so spaces and line breaks in the request do not
    // count towards it.
    std::string document = simdjson::minify(*data);
    if (document.size() > c_documentLimit) {
        return Reply::Error(BackendErrors::Unknown, "The state is larger than 64 KiB");
    }
    // Opened before the row is read, so the version check and the write belong to one transaction.
    Transaction transaction(context.store.Db());
    const auto stored = Load(context.store, context.userId);
    // Suppose the stored version is A. A first write sent with A is accepted and answered with B;
    // a second one still carrying A gets the document stored under B, and can be sent again with
    // B.
    if (stored && stored->version != *version) {
        return Reply::Json(StateAnswer("conflict", *stored));
    }
    // Versions are only compared for equality, so a random text will do and says nothing about
    // which is newer.
    const std::string fresh = RandomText::Guid();
    auto& write = context.store.Db().Prepare(
        "INSERT OR REPLACE INTO user_states(user_id, version, data, updated_at) VALUES(?1, ?2, ?3, ?4)");
    write.Bind(1, context.userId).Bind(2, fresh).Bind(3, document).Bind(4, context.now);
    // Commit is tried only if the insert succeeded.
    if (!write.Run() || !transaction.Commit()) {
        return Reply::Error(BackendErrors::InternalError, "The state could not be stored");
    }
    return Reply::Json("{\"state\":{\"version\":" + JsonFields::Quoted(fresh) + "}}");
}

Reply UpdatePublic(RequestContext& context)
{
    EnsureTables(context.store);
    const auto state = JsonFields::Text(context.message, "state");
    // An empty text is accepted and stored; only a missing or oversized one is refused.
    if (!state || state->size() > c_publicLimit) {
        return Reply::Error(BackendErrors::Unknown, "\"state\" must be a text of at most 1 KiB");
    }
    auto& write = context.store.Db().Prepare(
        "INSERT OR REPLACE INTO public_states(user_id, state, updated_at) VALUES(?1, ?2, ?3)");
    write.Bind(1, context.userId).Bind(2, *state).Bind(3, context.now);
    if (!write.Run()) {
        return Reply::Error(BackendErrors::InternalError, "The state could not be stored");
    }
    return Reply::Json("{}");
}

Reply GetPublic(RequestContext& context)
{
    EnsureTables(context.store);
    const auto users = JsonFields::Array(context.message, "users");
    // Tested before the loop because each id costs a query of its own.
    if (!users || users->size() > c_idsLimit) {
        return Reply::Error(BackendErrors::Unknown, "\"users\" must be a list of at most 100 ids");
    }
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("states");
    writer.StartArray();
    for (auto element : *users) {
        const auto id = JsonFields::Integer(element);
        // An element that is not an integer is skipped, and the rest of the list is still
        // answered.
        if (!id) {
            continue;
        }
        auto& find = context.store.Db().Prepare("SELECT state FROM public_states WHERE user_id = ?1");
        find.Bind(1, *id);
        // An id with no stored text adds no entry, so the answer can be shorter than the request
        // and must be matched by id. An id asked twice is answered twice.
        if (find.Step()) {
            writer.StartObject();
            writer.Key("id");
            writer.Int64(*id);
            writer.Key("state");
            JsonFields::WriteText(writer, find.Text(0));
            writer.EndObject();
        }
        find.Reset();
    }
    writer.EndArray();
    writer.EndObject();
    return Reply::Json(Finish(buffer));
}

} // namespace

void UserStateEndpoints::Register(EndpointTable& table)
{
    table["/user/state/load"] = Endpoint{true, LoadState};
    table["/user/state/update"] = Endpoint{true, Write};
    // Resolving a conflict is an ordinary write that carries the version from the conflict answer,
    // so both paths share a handler.
    table["/user/state/resolve"] = Endpoint{true, Write};
    table["/public/user/state/update"] = Endpoint{true, UpdatePublic};
    table["/public/user/state/get"] = Endpoint{false, GetPublic};
}

} // namespace Zindle::Server
