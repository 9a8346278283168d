#pragma once
// One SQLite database file and its prepared statements.
//
// Every value reaches SQL through a bound parameter of a prepared statement; the SQL texts
// are constants of this program. Texts are bound and read with their byte length, so quotes
// and NUL bytes are stored and returned as they came. Statements are prepared once and kept
// (keyed by their SQL text, which must outlive the database, e.g. a literal).
// Not thread-safe: the owner serialises access. Not copyable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace Zindle::Server {

class Database;

class Statement {
public:
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    Statement& BindNull(int index);
    // Steps once; true while a row is available. A failure is logged by the database and
    // reads as the end of the rows.
    bool Step();
    // Runs to the end and resets; true when it completed without an error.
    bool Run();
    void Reset();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

private:
    friend class Database;
    Statement(Database& database, sqlite3_stmt* statement) : m_database(database), m_statement(statement) {}
    Database& m_database;
    sqlite3_stmt* m_statement;
    bool m_failed = false;
};

class Database {
public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens (creating) the file; ":memory:" for a database that lives in memory. On failure
    // returns the reason and the database stays closed.
    std::optional<std::string> Open(const std::string& path);
    bool IsOpen() const { return m_db != nullptr; }

    // A statement ready for binding (reset, bindings cleared). Aborts on an SQL text that
    // does not compile: that is a programming error of this program.
    Statement& Prepare(const char* sql);
    // Runs constant SQL with no parameters (schema, pragmas, transactions).
    bool Execute(const char* sql);

    bool InTransaction() const;
    std::int64_t LastInsertId() const;
    int Changes() const;
    const std::string& LastError() const { return m_lastError; }

private:
    friend class Statement;
    void NoteError(const char* what);

    sqlite3* m_db = nullptr;
    std::unordered_map<const char*, Statement*> m_statements;
    std::string m_lastError;
};

// Begins a transaction (taking the write lock at once) and rolls it back unless Commit was
// called. Inside another transaction it is a savepoint of it, so units that are atomic on
// their own can also run as part of a larger one.
class Transaction {
public:
    explicit Transaction(Database& database);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    bool Commit();

private:
    Database& m_database;
    bool m_nested;
    bool m_open;
};

} // namespace Zindle::Server
