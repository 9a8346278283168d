/*
 * Checks batches of client events, stores them in one SQLite table, and counts them by name for a
 * report; a second endpoint makes up identity credentials without touching the store. Events reads
 * the whole batch into EventRow values first, through ReadEvent and CleanObject, and starts
 * writing only when the last event has passed. Events and Report both call CreateTables before
 * they prepare a statement, so either may be the first to use a new database. A refusal travels
 * back as a Reply with an error code, its reason text filled in by ReadEvent.
 */
#include "server/src/AnalyticsEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"
#include "server/src/RandomText.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace Zindle::Server {

namespace {

constexpr std::size_t c_nameLimit = 128;
constexpr std::size_t c_userLimit = 64;
constexpr std::size_t c_objectLimit = 16 * 1024;
constexpr std::int64_t c_identityLifetime = 3600;

struct EventRow {
    std::string service, name, user, attributes, metrics;
    std::int64_t clientTime = 0;
};

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Matches parts of the lower-cased key, so "Session_ID" and "fcmTokenOld" are both caught. The
// match is wide: a harmless key such as "tokens_spent" is dropped too. Keys without such a part
// are left to the list in JsonFields.
bool IsCredentialKey(std::string_view key)
{
    const std::string lower = Lower(key);
    for (const char* part : {"token", "session_id", "sessionid", "advertisingid", "advertizingid", "password", "secret"}) {
        if (lower.find(part) != std::string::npos) {
            return true;
        }
    }
    return JsonFields::MaskedMember(key);
}

// Compact JSON of the object's scalar members, credentials dropped; none when malformed.
std::optional<std::string> CleanObject(simdjson::dom::object object)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    for (auto [key, value] : object) {
        // Tested before the type, so a nested value under a credential key is dropped with it and
        // does not make the object malformed.
        if (IsCredentialKey(key)) {
            continue;
        }
        switch (value.type()) {
        case simdjson::dom::element_type::STRING:
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            JsonFields::WriteText(writer, std::string_view(value.get_string().value()));
            break;
        case simdjson::dom::element_type::INT64:
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            writer.Int64(value.get_int64().value());
            break;
        // simdjson reports this type only for integers too large for int64, such as
        // 9223372036854775808; without the case they would refuse the event.
        case simdjson::dom::element_type::UINT64:
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            writer.Uint64(value.get_uint64().value());
            break;
        case simdjson::dom::element_type::DOUBLE:
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            writer.Double(value.get_double().value());
            break;
        case simdjson::dom::element_type::BOOL:
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            writer.Bool(value.get_bool().value());
            break;
        default:
            return std::nullopt; // attributes are flat
        }
    }
    writer.EndObject();
    // The limit applies to the rewritten text, after credentials and whitespace are gone, so a
    // larger object as sent may still fit.
    if (buffer.GetSize() > c_objectLimit) {
        return std::nullopt;
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Gives a row that owns copies of its texts, or nothing with the reason in why. The first failed
// check ends the reading, so why names one problem even if the event has several.
std::optional<EventRow> ReadEvent(simdjson::dom::element element, std::string& why)
{
    simdjson::dom::object object;
    if (element.get_object().get(object) != simdjson::SUCCESS) {
        why = "an event is not an object";
        return std::nullopt;
    }
    EventRow row;
    const auto service = JsonFields::Text(object, "service");
    if (!service || (*service != "engine" && *service != "cloud")) {
        why = "an event has no known \"service\"";
        return std::nullopt;
    }
    row.service = std::string(*service);
    const auto name = JsonFields::Text(object, "name");
    if (!name || name->empty() || name->size() > c_nameLimit) {
        why = "an event has no usable \"name\"";
        return std::nullopt;
    }
    row.name = std::string(*name);
    row.clientTime = JsonFields::Integer(object, "time").value_or(0);
    if (const auto user = JsonFields::Text(object, "user")) {
        if (user->size() > c_userLimit) {
            why = "an event's \"user\" is too long";
            return std::nullopt;
        }
        // This is the text the client sent; it is not compared with the users in the store.
        row.user = std::string(*user);
    }
    for (const char* member : {"attributes", "metrics"}) {
        // A missing member is stored as an empty object, which satisfies the NOT NULL columns. A
        // member that is present but not an object is refused instead of being taken as missing.
        std::string cleaned = "{}";
        if (JsonFields::Member(object, member)) {
            const auto inner = JsonFields::Object(object, member);
            std::optional<std::string> text = inner ? CleanObject(*inner) : std::nullopt;
            if (!text) {
                why = std::string("an event's \"") + member + "\" is not a small flat object";
                return std::nullopt;
            }
            cleaned = std::move(*text);
        }
        (std::string_view(member) == "attributes" ? row.attributes : row.metrics) = std::move(cleaned);
    }
    return row;
}

Reply Events(RequestContext& context)
{
    const auto events = JsonFields::Array(context.message, "events");
    if (!events) {
        return Reply::Error(BackendErrors::Unknown, "\"events\" must be an array");
    }
    std::vector<EventRow> rows;
    std::string why;
    for (simdjson::dom::element element : *events) {
        // Checked before reading the next event: with 500 rows held, a 501st element refuses the
        // batch, while exactly 500 pass.
        if (rows.size() >= AnalyticsEndpoints::c_maxBatch) {
            return Reply::Error(BackendErrors::Unknown, "Too many events in one batch");
        }
        std::optional<EventRow> row = ReadEvent(element, why);
        if (!row) {
            return Reply::Error(BackendErrors::Unknown, why);
        }
        rows.push_back(std::move(*row));
    }
    Database& database = context.store.Db();
    // Must come before Prepare, because SQLite cannot compile an INSERT for a table that does not
    // exist.
    if (!AnalyticsEndpoints::CreateTables(database)) {
        return Reply::Error(BackendErrors::InternalError, "The events could not be stored");
    }
    Statement& insert = database.Prepare(
        "INSERT INTO analytics_events (service, name, user_id, client_time, received_at, attributes, metrics) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const EventRow& row : rows) {
        insert.Bind(1, row.service).Bind(2, row.name).Bind(3, row.user).Bind(4, row.clientTime).Bind(5, context.now);
        insert.Bind(6, row.attributes).Bind(7, row.metrics);
        if (!insert.Run()) {
            return Reply::Error(BackendErrors::InternalError, "The events could not be stored");
        }
    }
    return Reply::Json("{\"accepted\":" + std::to_string(rows.size()) + "}");
}

Reply Identity(RequestContext& context)
{
    const auto pool = JsonFields::Text(context.message, "pool");
    if (!pool || pool->empty() || pool->size() > c_nameLimit) {
        return Reply::Error(BackendErrors::Unknown, "\"pool\" must be a short text");
    }
    // One GUID has only 32 hex digits, so two are joined: without hyphens they give 64, which are
    // then cut to 40.
    std::string key = RandomText::Guid() + RandomText::Guid();
    key.erase(std::remove(key.begin(), key.end(), '-'), key.end());
    key.resize(40);
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("identity_id");
    JsonFields::WriteText(writer, std::string(*pool) + ":" + RandomText::Guid());
    writer.Key("access_key");
    JsonFields::WriteText(writer, key);
    writer.Key("expires_at");
    // Counted from the request's own time: at 1000 the answer says 4600.
    writer.Int64(context.now + c_identityLifetime);
    writer.EndObject();
    return Reply::Json(std::string(buffer.GetString(), buffer.GetSize()));
}

} // namespace

// Harmless to repeat, since an existing table is left as it is. For the same reason a column added
// here does not appear in a database that already has the table.
bool AnalyticsEndpoints::CreateTables(Database& database)
{
    return database.Execute("CREATE TABLE IF NOT EXISTS analytics_events ("
                            "id INTEGER PRIMARY KEY, service TEXT NOT NULL, name TEXT NOT NULL, user_id TEXT NOT NULL, "
                            "client_time INTEGER NOT NULL, received_at INTEGER NOT NULL, attributes TEXT NOT NULL, "
                            "metrics TEXT NOT NULL)");
}

void AnalyticsEndpoints::Register(EndpointTable& table)
{
    // With false no session is looked up, so the handlers run with a context.userId of 0.
    table["/analytics/events"] = Endpoint{false, Events};
    table["/analytics/identity"] = Endpoint{false, Identity};
}

// Gives 1 and prints nothing if the table cannot be made; with no events stored it prints just the
// total line, with 0.
int AnalyticsEndpoints::Report(BackendStore& store, std::ostream& out)
{
    Database& database = store.Db();
    if (!CreateTables(database)) {
        return 1;
    }
    // Grouping happens on the stored names, before control characters are replaced below, so two
    // different names can print alike on separate lines.
    Statement& counts =
        database.Prepare("SELECT name, COUNT(*) FROM analytics_events GROUP BY name ORDER BY name COLLATE BINARY");
    std::int64_t total = 0;
    while (counts.Step()) {
        std::string name = counts.Text(0);
        // Names came from clients: no control characters reach the terminal.
        std::replace_if(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
        out << name << '\t' << counts.Int(1) << '\n';
        total += counts.Int(1);
    }
    counts.Reset();
    out << "total\t" << total << '\n';
    return 0;
}

} // namespace Zindle::Server
