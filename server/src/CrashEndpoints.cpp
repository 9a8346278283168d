/*
 * Stores uploaded crash reports in an SQLite table and prints them back as tab-separated lines.
 * Report validates the message, copies the permitted crash keys into a JSON text on the way, and
 * inserts one row; ListReports reads the rows in id order. Both create the table first, so neither
 * depends on the other having run. Validation comes before any database work, so a refused message
 * leaves no row.
 */
#include "server/src/CrashEndpoints.h"

#include "server/src/BackendErrors.h"
#include "server/src/JsonFields.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace Zindle::Server {

namespace {

// Applies to the keys as sent, including those that are dropped afterwards.
constexpr std::size_t c_maxKeys = 64;
constexpr std::size_t c_keyTextLimit = 1024;

// Looks for the parts anywhere in the lower-cased key, so "AccessToken" matches, and so does
// "session_count". A key without a match is then put to JsonFields::MaskedMember in its original
// spelling.
bool IsCredentialKey(std::string_view key)
{
    std::string lower(key);
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char can hold for bytes from 0x80 up.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* part : {"token", "session", "advertisingid", "advertizingid", "password", "secret"}) {
        if (lower.find(part) != std::string::npos) {
            return true;
        }
    }
    return JsonFields::MaskedMember(key);
}

Reply Report(RequestContext& context)
{
    const auto report = JsonFields::Text(context.message, "report");
    if (!report || report->empty() || report->size() > CrashEndpoints::c_maxReportBytes) {
        return Reply::Error(BackendErrors::Unknown, "\"report\" must be a text of at most 256 KiB");
    }
    const std::int64_t created = JsonFields::Integer(context.message, "created").value_or(0);
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.StartObject();
    // Presence is tested apart from type: a message without keys is accepted and stores "{}",
    // while keys of another type are refused.
    if (JsonFields::Member(context.message, "keys")) {
        const auto keys = JsonFields::Object(context.message, "keys");
        if (!keys || keys->size() > c_maxKeys) {
            return Reply::Error(BackendErrors::Unknown, "\"keys\" must be a small object");
        }
        for (auto [key, value] : *keys) {
            std::string_view text;
            if (value.get_string().get(text) != simdjson::SUCCESS || key.size() > c_keyTextLimit
                || text.size() > c_keyTextLimit) {
                return Reply::Error(BackendErrors::Unknown, "Crash keys are short texts");
            }
            // Comes after the type and length checks, so a key that would be dropped can still
            // cause a refusal if its value is not a short text.
            if (IsCredentialKey(key)) {
                continue;
            }
            writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            JsonFields::WriteText(writer, text);
        }
    }
    writer.EndObject();
    Database& database = context.store.Db();
    if (!CrashEndpoints::CreateTables(database)) {
        return Reply::Error(BackendErrors::InternalError, "The report could not be stored");
    }
    // Must follow CreateTables: Prepare aborts the program when the SQL does not compile, and it
    // does not compile while the table is missing.
    Statement& insert =
        database.Prepare("INSERT INTO crash_reports (created, received_at, report, crash_keys) VALUES (?, ?, ?, ?)");
    insert.Bind(1, created).Bind(2, context.now).Bind(3, *report).Bind(4, std::string_view(buffer.GetString(), buffer.GetSize()));
    if (!insert.Run()) {
        return Reply::Error(BackendErrors::InternalError, "The report could not be stored");
    }
    // The id column is the table's INTEGER PRIMARY KEY, so the last inserted row id is the
    // report's id.
    return Reply::Json("{\"stored\":" + std::to_string(database.LastInsertId()) + "}");
}

} // namespace

bool CrashEndpoints::CreateTables(Database& database)
{
    return database.Execute("CREATE TABLE IF NOT EXISTS crash_reports (id INTEGER PRIMARY KEY, created INTEGER NOT NULL, "
                            "received_at INTEGER NOT NULL, report TEXT NOT NULL, crash_keys TEXT NOT NULL)");
}

void CrashEndpoints::Register(EndpointTable& table)
{
    table["/crash/report"] = Endpoint{false, Report};
}

int CrashEndpoints::ListReports(BackendStore& store, std::ostream& out)
{
    Database& database = store.Db();
    if (!CreateTables(database)) {
        return 1;
    }
    Statement& rows = database.Prepare("SELECT id, created, length(report), report, crash_keys FROM crash_reports ORDER BY id");
    while (rows.Step()) {
        std::string report = rows.Text(3);
        // For a report without a line break find returns npos, and substr then takes the whole
        // text.
        std::string first = report.substr(0, report.find('\n'));
        // Tabs and other control characters would break the columns. Bytes from 0x80 up are kept,
        // so UTF-8 text survives.
        std::replace_if(first.begin(), first.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
        out << rows.Int(0) << '\t' << rows.Int(1) << '\t' << rows.Int(2) << '\t' << first << '\t' << rows.Text(4) << '\n';
    }
    rows.Reset();
    return 0;
}

} // namespace Zindle::Server
