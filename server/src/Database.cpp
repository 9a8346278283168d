/*
 * Wraps an SQLite connection, its cached prepared statements and scoped transactions. Prepare
 * compiles an SQL text on first use and later hands out the same Statement again; the caller binds
 * values, then either calls Run or loops over Step, reads columns and calls Reset. Since a
 * statement is shared by its callers, two uses of the same one must not overlap. Failures while
 * running are returned as false and leave their reason in the database's last error.
 */
#include "server/src/Database.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace Zindle::Server {

Statement::~Statement()
{
    sqlite3_finalize(m_statement);
}

Statement& Statement::Bind(int index, std::int64_t value)
{
    // Parameter indexes start at 1, while the column indexes of Int, Text and IsNull start at 0.
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may refer to a
    // temporary.
    sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes)
{
    sqlite3_bind_blob64(m_statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
    return *this;
}

bool Statement::Step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    if (result != SQLITE_DONE) {
        // Step returns false both at the end and on failure; this flag is how Run tells them
        // apart.
        m_failed = true;
        m_database.NoteError("step");
    }
    return false;
}

bool Statement::Run()
{
    while (Step()) {
    }
    // Has to be read before Reset, which clears the flag.
    const bool ok = !m_failed;
    Reset();
    return ok;
}

void Statement::Reset()
{
    // Resetting ends a read that was left halfway but keeps the bindings. Clearing them makes a
    // parameter that is not bound again NULL instead of the previous caller's value.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    m_failed = false;
}

std::int64_t Statement::Int(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

std::string Statement::Text(int column) const
{
    // The text is fetched before its length because fetching may convert the value, and the length
    // must be that of the converted form. NULL comes back as an empty string; use IsNull to tell
    // them apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const int length = sqlite3_column_bytes(m_statement, column);
    return text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

Database::~Database()
{
    // The statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    for (auto& entry : m_statements) {
        delete entry.second;
    }
    m_statements.clear();
    sqlite3_close(m_db);
}

std::optional<std::string> Database::Open(const std::string& path)
{
    sqlite3* db = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (result != SQLITE_OK) {
        // SQLite usually returns a handle even when opening fails. It carries the message and must
        // still be closed, after the message has been copied.
        std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(result);
        sqlite3_close(db);
        return reason;
    }
    m_db = db;
    // A second process (an admin command beside the running server) waits for the lock.
    sqlite3_busy_timeout(m_db, 5000);
    return std::nullopt;
}

Statement& Database::Prepare(const char* sql)
{
    // The map compares pointers, not contents. A text built in a reused buffer would find the
    // statement of an earlier text.
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        found->second->Reset();
        return *found->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "zindle-server: SQL does not compile (%s): %s\n", sqlite3_errmsg(m_db), sql);
        std::abort();
    }
    auto* wrapped = new Statement(*this, statement);
    m_statements.emplace(sql, wrapped);
    return *wrapped;
}

bool Database::Execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        m_lastError = message ? message : "unknown error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Database::InTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

std::int64_t Database::LastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::Changes() const
{
    return sqlite3_changes(m_db);
}

void Database::NoteError(const char* what)
{
    m_lastError = std::string(what) + ": " + sqlite3_errmsg(m_db);
}

// m_nested is declared before m_open, so the test for an outer transaction runs before the
// statement that depends on it. If that statement fails, m_open stays false, Commit returns false
// and the destructor does nothing.
Transaction::Transaction(Database& database)
    : m_database(database)
    , m_nested(database.InTransaction())
    , m_open(database.Execute(m_nested ? "SAVEPOINT nested" : "BEGIN IMMEDIATE"))
{
}

Transaction::~Transaction()
{
    if (m_open) {
        // ROLLBACK TO undoes the work but leaves the savepoint in place, so it is released as
        // well. Deeper levels can share the name because SQLite picks the innermost match.
        m_database.Execute(m_nested ? "ROLLBACK TO nested; RELEASE nested" : "ROLLBACK");
    }
}

bool Transaction::Commit()
{
    if (!m_open) {
        return false;
    }
    m_open = false;
    return m_database.Execute(m_nested ? "RELEASE nested" : "COMMIT");
}

} // namespace Zindle::Server
