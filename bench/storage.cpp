// The save store against SQLite configured as a user would for a save file: one key-value
// table, WAL journal, synchronous=NORMAL, one transaction per flush. Each pair of benchmarks
// does the same work both ways; the ratios ours/SQLite are printed when the run ends. The
// journal replay also runs through a copy of the previous reader, and the flush after a game
// with and without fdatasync.

#include "storage/Journal.h"
#include "storage/JournalSettings.h"
#include "storage/KeyValueStorage.h"

#include "engine/core/Console.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/FileWriter.h"

#include "storage/BinaryReaderExtensions.h"
#include "storage/DebugJournal.h"

#include "engine/platform/FileReader.h"

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <simdjson.h>
#include <sqlite3.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using namespace Quendle::Core::Storage;
using Clock = std::chrono::steady_clock;

// Mean seconds per iteration of each benchmark's last run, printed as ratios at exit.
struct Ratios {
    // Keys have the form side/work, such as "Ours/Replay/10MB". Two entries are compared only when
    // everything after the side is identical, so both benchmarks of a pair must build the same
    // label.
    std::map<std::string, double> seconds;
    // Runs during static destruction, after the benchmarks have filled the map. An entry whose
    // partner was not run, for example because of a filter, is left out, and the test for a
    // positive divisor avoids dividing by zero.
    ~Ratios()
    {
        std::printf("\nRatios ours/SQLite (time per iteration):\n");
        for (const auto& [name, ours] : seconds) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test.
            if (name.rfind("Ours/", 0) != 0) {
                continue;
            }
            // Dropping the five characters of "Ours/" leaves the work: "Ours/Replay/1MB" becomes
            // "Replay/1MB", which is looked up as "SQLite/Replay/1MB".
            const auto theirs = seconds.find("SQLite/" + name.substr(5));
            if (theirs != seconds.end() && theirs->second > 0) {
                std::printf("  %-24s %10.3f\n", name.substr(5).c_str(), ours / theirs->second);
            }
        }
        std::printf("\nRatios ours/previous reader (time per iteration):\n");
        for (const auto& [name, ours] : seconds) {
            if (name.rfind("Ours/", 0) != 0) {
                continue;
            }
            const auto previous = seconds.find("Previous/" + name.substr(5));
            if (previous != seconds.end() && previous->second > 0) {
                std::printf("  %-24s %10.3f\n", name.substr(5).c_str(), ours / previous->second);
            }
        }
        std::printf("\nFlush cost, fdatasync/no sync (time per iteration):\n");
        for (const auto& [name, synced] : seconds) {
            if (name.rfind("Synced/", 0) != 0) {
                continue;
            }
            const auto unsynced = seconds.find("Unsynced/" + name.substr(7));
            if (unsynced != seconds.end() && unsynced->second > 0) {
                // The ratio is synced over unsynced, while the times in brackets are in
                // microseconds with the unsynced one first.
                std::printf("  %-24s %10.3f  (%.1f us -> %.1f us)\n", name.substr(7).c_str(),
                            synced / unsynced->second, unsynced->second * 1e6, synced * 1e6);
            }
        }
    }
};
Ratios s_ratios;

// Measures from its construction to the end of its scope and files the mean under its name.
// Construct it after the setup and just before the loop: whatever runs after the loop in the same
// scope is counted too. Locals declared before it are destroyed after it, so their teardown is not
// measured.
class Timed {
public:
    Timed(benchmark::State& state, std::string name) : m_state(state), m_name(std::move(name)), m_start(Clock::now()) {}
    ~Timed()
    {
        // A run that did no iterations has no mean, and dividing by its count would give a
        // meaningless figure.
        if (m_state.iterations() > 0) {
            // The library may call a benchmark function several times while it settles on an
            // iteration count. Assigning, rather than adding, lets the last call replace the
            // earlier ones.
            s_ratios.seconds[m_name] =
                std::chrono::duration<double>(Clock::now() - m_start).count() / static_cast<double>(m_state.iterations());
        }
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    benchmark::State& m_state;
    std::string m_name;
    Clock::time_point m_start;
};

// Creates the temporary folder on the first call and returns the same path afterwards. The
// benchmarks below come through here before they touch storage, so the console is already silenced
// by then.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path s_folder = [] {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs a
        // writable string and not a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "zindle-bench-XXXXXX").string();
        Engine::Console::SetSink([](Engine::ConsoleSeverity, std::string_view) {});
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    // The journals and databases made here (about 130 MB) go when the run ends.
    static const struct Cleanup {
        // The cleanup object is constructed after s_folder and therefore destroyed before it, so
        // the path is still valid here.
        ~Cleanup()
        {
            // With an error code, a failed removal is reported through the variable instead of
            // being thrown out of a destructor, which would terminate the program.
            std::error_code ignored;
            std::filesystem::remove_all(s_folder, ignored);
        }
    } s_cleanup;
    return s_folder;
}

// One profile save: three progress dictionaries of realistic size and a few single values.
struct Save {
    std::vector<std::pair<std::string, std::vector<DictionaryValue::Pair>>> dictionaries;
    std::vector<std::pair<std::string, Value>> singles;
};

// Builds the same keys for every round and changes only the values, so repeated saves lengthen a
// journal while the final state keeps its size: 10,700 dictionary entries plus the singles.
Save MakeSave(int round, int singles)
{
    Save save;
    const std::pair<const char*, int> shapes[] = {{"dw", 4000}, {"dd", 4000}, {"de", 2700}};
    for (const auto& [name, count] : shapes) {
        std::vector<DictionaryValue::Pair> pairs;
        pairs.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Values stay between 0 and 12 and each one moves with the round: entry 2 holds 14 %
            // 13 = 1 in round 0 and 15 % 13 = 2 in round 1.
            pairs.emplace_back("WORD" + std::to_string(i), Value((i * 7 + round) % 13));
        }
        save.dictionaries.emplace_back(name, std::move(pairs));
    }
    for (int i = 0; i < singles; ++i) {
        save.singles.emplace_back("st:" + std::to_string(i), Value(round * 10 + i));
    }
    return save;
}

// Owns one connection and one prepared upsert that Put reuses for each row, so the SQL is parsed
// once per connection and not once per write.
class Sqlite {
public:
    Sqlite(const std::filesystem::path& path, bool fresh)
    {
        if (fresh) {
            // In WAL mode SQLite keeps two companion files next to the database. All three are
            // removed so that a fresh database cannot pick up pages from an earlier run; removing
            // a file that does not exist is not an error.
            for (const char* suffix : {"", "-wal", "-shm"}) {
                std::filesystem::remove(path.string() + suffix);
            }
        }
        sqlite3_open(path.c_str(), &m_db);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        // Column v has no declared type, so integers and text keep their own storage class, which
        // LoadAll relies on to tell them apart. The table has to exist before the insert below can
        // be prepared.
        Exec("CREATE TABLE IF NOT EXISTS kv (k TEXT PRIMARY KEY, v) WITHOUT ROWID");
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO kv (k, v) VALUES (?, ?)", -1, &m_put, nullptr);
    }
    ~Sqlite()
    {
        // The statement goes first, because sqlite3_close refuses to close a connection that still
        // has unfinalized statements.
        sqlite3_finalize(m_put);
        sqlite3_close(m_db);
    }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    void Exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    void Put(const std::string& key, const Value& value)
    {
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying them, so key and value
        // must live until the step below is done. A temporary key passed by Apply does, as it
        // lasts until the call ends.
        sqlite3_bind_text(m_put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (value.GetTypeCode() == TypeCode::String) {
            const std::string& text = std::get<std::string>(value.Data());
            sqlite3_bind_text(m_put, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        } else {
            // Any value that is not a string is converted to an integer. The saves built here hold
            // only integers and strings, so nothing is lost.
            sqlite3_bind_int64(m_put, 2, static_cast<std::int64_t>(value));
        }
        sqlite3_step(m_put);
        // A statement has to be reset before it can be bound and run again. The old bindings
        // survive the reset, but the next Put replaces both before it steps.
        sqlite3_reset(m_put);
    }
    // One flush: one transaction.
    void Apply(const Save& save)
    {
        // Without an explicit transaction each Put would commit on its own, and the comparison
        // with a single journal flush would not hold.
        Exec("BEGIN");
        for (const auto& [name, pairs] : save.dictionaries) {
            for (const auto& [key, value] : pairs) {
                // Dictionaries are flattened into the one table by prefixing the key, so entry
                // WORD7 of "dw" becomes the row "dw/WORD7".
                Put(name + "/" + key, value);
            }
        }
        for (const auto& [key, value] : save.singles) {
            Put(key, value);
        }
        Exec("COMMIT");
    }
    // What a start does: read the whole save into memory.
    std::size_t LoadAll()
    {
        std::map<std::string, std::variant<std::int64_t, std::string>> state;
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT k, v FROM kv", -1, &select, nullptr);
        while (sqlite3_step(select) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            if (sqlite3_column_type(select, 1) == SQLITE_TEXT) {
                // The text pointer is valid only until the next step or the finalize, so the bytes
                // are copied into a string that the map owns.
                state.emplace(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, 1))));
            } else {
                state.emplace(key, sqlite3_column_int64(select, 1));
            }
        }
        sqlite3_finalize(select);
        return state.size();
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_put = nullptr;
};

// Writes each dictionary as one bulk command whose arguments alternate key and value, so 4,000
// pairs become 8,000 items, and each single as its own command. A save with 10 singles gives 13
// commands. Flushing is left to the caller.
void Record(Journal& journal, const Save& save)
{
    std::vector<Value> items;
    for (const auto& [name, pairs] : save.dictionaries) {
        items.clear();
        for (const auto& [key, value] : pairs) {
            items.emplace_back(std::string_view(key));
            items.push_back(value);
        }
        journal.AddCommand(Command::Dictionary::BulkSet, name, items);
    }
    for (const auto& [key, value] : save.singles) {
        journal.AddCommand(Command::Single::Set, key, {value});
    }
}

// ---- The previous reader, kept as it was for comparison: a 256 KiB window refilled from the
// file, a byte-at-a-time hash buffer, every value copied into its own buffer, and a fresh
// command per record. ----

namespace Previous {

// Hands out the file's bytes through a window and appends each delivered byte to the caller's hash
// buffer. That buffer therefore holds exactly what was read since the last ResetHash, which is
// what Replay feeds to the seal.
class HashedBufferedStream {
public:
    static constexpr std::size_t c_windowSize = 262144;

    HashedBufferedStream(Engine::FileReader& file, std::uint64_t fileLength, std::vector<std::uint8_t>& hashBuffer)
        : m_fileStream(file), m_fileLength(fileLength), m_hash(hashBuffer), m_buffer(c_windowSize, 0),
          m_length(c_windowSize)
    {
        FillBuffer();
    }

    std::size_t Read(std::uint8_t* out, std::size_t count)
    {
        std::size_t delivered = 0;
        while (delivered < count) {
            // Serves a request that crosses the end of the window in pieces: with 4 bytes left and
            // 10 wanted, it copies 4, refills and copies 6. When no more data can be loaded the
            // count returned is short, and callers must compare it with what they asked for.
            if (m_position == m_length && !FillBuffer()) {
                break;
            }
            const std::size_t take = std::min(count - delivered, m_length - m_position);
            std::memcpy(out + delivered, m_buffer.data() + m_position, take);
            m_hash.insert(m_hash.end(), m_buffer.data() + m_position, m_buffer.data() + m_position + take);
            m_position += take;
            delivered += take;
        }
        return delivered;
    }
    std::optional<std::uint8_t> ReadByte()
    {
        if (m_position == m_length && !FillBuffer()) {
            return std::nullopt;
        }
        const std::uint8_t byte = m_buffer[m_position++];
        m_hash.push_back(byte);
        return byte;
    }
    // Loads the next window and returns false at the end of the file or after an error. Position
    // and length change only on success, so after a failed refill the window still counts as used
    // up. Call it only then, as it overwrites unread bytes.
    bool FillBuffer()
    {
        if (FileAtEnd() || !m_status.IsOk()) {
            return false;
        }
        std::size_t got = 0;
        const Engine::FileStatus status = m_fileStream.Read(std::span<std::uint8_t>(m_buffer.data(), m_buffer.size()), got);
        if (!status.IsOk()) {
            m_status = status;
            // Lowering the length to what was really loaded makes FileAtEnd true, so a reader that
            // checks it stops instead of waiting for bytes that will not come. The empty read
            // below does the same.
            m_fileLength = m_loaded;
            return false;
        }
        if (got == 0) {
            m_fileLength = m_loaded;
            return false;
        }
        m_loaded += got;
        m_filled = true;
        m_position = 0;
        m_length = got;
        return true;
    }
    void ResetHash() { m_hash.clear(); }
    std::size_t Position() const { return m_position; }
    std::size_t Length() const { return m_length; }
    bool FileAtEnd() const { return m_loaded >= m_fileLength; }
    std::uint64_t FileLoaded() const { return m_loaded; }
    // The offset of the next unread byte is the loaded total minus what is still unread in the
    // window: with 262,144 bytes loaded and position 100, that is 262,144 - 262,044 = 100.
    std::uint64_t FileOffset() const { return m_filled ? m_loaded - (m_length - m_position) : 0; }
    std::uint64_t Remaining() const { return m_fileLength - FileOffset(); }
    const Engine::FileStatus& Status() const { return m_status; }

private:
    Engine::FileReader& m_fileStream;
    std::uint64_t m_fileLength;
    // Owned by the caller and shared with it: Replay reads this buffer while the stream appends to
    // it, so any further read changes what would be sealed.
    std::vector<std::uint8_t>& m_hash;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_length;
    std::uint64_t m_loaded = 0;
    bool m_filled = false;
    // Keeps the first read error; once it is set, FillBuffer refuses to read again.
    Engine::FileStatus m_status;
};

// Returns valid UTF-8 unchanged. Anything else makes a round trip through UTF-16, where ICU puts
// the replacement character in place of malformed sequences, so the result is well-formed in both
// cases.
std::string DecodeText(std::string bytes)
{
    if (simdjson::validate_utf8(bytes.data(), bytes.size())) {
        return bytes;
    }
    std::string clean;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size())))
        .toUTF8String(clean);
    return clean;
}

template <class T>
T ReadLittleEndian(const std::uint8_t* bytes)
{
    T value;
    // The payload has no guaranteed alignment, so the bytes are copied rather than read through a
    // cast pointer. They are taken in host order, which gives the right number on a little-endian
    // machine: 01 02 read as 16 bits is 513.
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// Guards each fixed-size read below. Only a shortage throws; surplus bytes after a value are
// ignored.
void NeedBytes(std::size_t have, std::size_t need)
{
    if (have < need) {
        throw JournalReplayFailure("a typed value is too short for its type");
    }
}

// The first byte selects the type and the rest is the payload. A payload that is too short or
// invalid throws JournalReplayFailure, which ends the replay, while a code with no case of its own
// yields an empty Value.
Value DecodeTyped(const std::vector<std::uint8_t>& buffer)
{
    NeedBytes(buffer.size(), 1);
    const std::uint8_t code = buffer[0];
    const std::uint8_t* payload = buffer.data() + 1;
    const std::size_t size = buffer.size() - 1;
    switch (static_cast<TypeCode>(code)) {
    case TypeCode::Empty:
        return Value();
    case TypeCode::Boolean:
        NeedBytes(size, 1);
        return Value(payload[0] != 0);
    case TypeCode::Char:
        NeedBytes(size, 2);
        return Value(static_cast<char16_t>(ReadLittleEndian<std::uint16_t>(payload)));
    case TypeCode::SByte:
        NeedBytes(size, 1);
        return Value(ReadLittleEndian<std::int8_t>(payload));
    case TypeCode::Byte:
        NeedBytes(size, 1);
        // An unsigned byte is widened to a signed 16-bit value, which holds the whole range 0 to
        // 255.
        return Value(static_cast<std::int16_t>(payload[0]));
    case TypeCode::Int16:
        NeedBytes(size, 2);
        return Value(ReadLittleEndian<std::int16_t>(payload));
    case TypeCode::UInt16:
        NeedBytes(size, 2);
        return Value(ReadLittleEndian<std::uint16_t>(payload));
    case TypeCode::Int32:
        NeedBytes(size, 4);
        return Value(ReadLittleEndian<std::int32_t>(payload));
    case TypeCode::UInt32:
        NeedBytes(size, 4);
        return Value(ReadLittleEndian<std::uint32_t>(payload));
    case TypeCode::Int64:
        NeedBytes(size, 8);
        return Value(ReadLittleEndian<std::int64_t>(payload));
    case TypeCode::UInt64:
        NeedBytes(size, 8);
        return Value(ReadLittleEndian<std::uint64_t>(payload));
    case TypeCode::Single:
        NeedBytes(size, 4);
        return Value(ReadLittleEndian<float>(payload));
    case TypeCode::Double:
        NeedBytes(size, 8);
        return Value(ReadLittleEndian<double>(payload));
    case TypeCode::Decimal: {
        NeedBytes(size, 16);
        // The four 32-bit parts sit at offsets 0, 4, 8 and 12. FromParts can reject them, and then
        // the replay stops instead of storing a made-up number.
        const std::optional<Decimal> value =
            Decimal::FromParts(ReadLittleEndian<std::uint32_t>(payload), ReadLittleEndian<std::uint32_t>(payload + 4),
                               ReadLittleEndian<std::uint32_t>(payload + 8), ReadLittleEndian<std::uint32_t>(payload + 12));
        if (!value) {
            throw JournalReplayFailure("a decimal value has invalid flags");
        }
        return Value(*value);
    }
    case TypeCode::DateTime: {
        NeedBytes(size, 8);
        const std::optional<DateTime> value = DateTime::FromBinary(ReadLittleEndian<std::uint64_t>(payload));
        if (!value) {
            throw JournalReplayFailure("a date-time value is out of range");
        }
        return Value(*value);
    }
    case TypeCode::String:
        // A string has no inner length: everything after the type byte is its text, and an empty
        // payload gives an empty string.
        return Value(DecodeText(std::string(reinterpret_cast<const char*>(payload), size)));
    case TypeCode::Object:
    case TypeCode::DBNull:
        break;
    }
    return Value();
}

// Keeps one keyed context for the whole replay, so the key is set up once and not for each record.
// It owns both OpenSSL handles, hence the deleted copies.
struct Hmac {
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* context = nullptr;

    explicit Hmac(std::span<const std::uint8_t> key)
    {
        mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        context = EVP_MAC_CTX_new(mac);
        // The parameter constructor takes a non-const pointer, so the name sits in a local array;
        // a length of 0 tells it to measure the string itself.
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        EVP_MAC_init(context, key.data(), key.size(), params);
    }
    ~Hmac()
    {
        EVP_MAC_CTX_free(context);
        EVP_MAC_free(mac);
    }
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;

    // Computes the 20-byte HMAC-SHA1 of the record's bytes followed by its 4-byte number. Because
    // the number is included, an intact record that was moved, repeated or left after a gap no
    // longer matches. Returns false if any step fails.
    bool Seal(const std::uint8_t* data, std::size_t size, std::int32_t number, std::uint8_t* seal) const
    {
        std::uint8_t counter[4];
        const std::uint32_t value = static_cast<std::uint32_t>(number);
        std::memcpy(counter, &value, sizeof(counter));
        std::size_t length = 0;
        // Initialising with a null key restarts the calculation with the key and digest given in
        // the constructor.
        return EVP_MAC_init(context, nullptr, 0, nullptr) == 1 && EVP_MAC_update(context, data, size) == 1 &&
               EVP_MAC_update(context, counter, sizeof(counter)) == 1 &&
               EVP_MAC_final(context, seal, &length, 20) == 1 && length == 20;
    }
};

// Turns the end of the data into an exception, so the record parser need not check each byte;
// Replay catches it and returns the count reached so far.
std::uint8_t ByteOrEnd(HashedBufferedStream& stream)
{
    const std::optional<std::uint8_t> byte = stream.ReadByte();
    if (!byte) {
        throw JournalReplayFailure("the save file ends inside a record");
    }
    return *byte;
}

// Replays `path` into `target` through `journal`'s handlers; the number of records applied.
std::int32_t Replay(const Engine::FileSystem& files, const std::filesystem::path& path, Journal& journal,
                    KeyValueStorage& target)
{
    const Hmac hmac(JournalSettings::SealKey());
    std::unique_ptr<Engine::FileReader> file;
    if (!files.OpenReader(path, file)) {
        return 0;
    }
    std::uint64_t fileLength = 0;
    file->Length(fileLength);
    std::vector<std::uint8_t> hashBuffer;
    hashBuffer.reserve(1024);
    std::vector<std::uint8_t> valueBuffer;
    valueBuffer.reserve(1024);
    std::vector<Value> values;
    HashedBufferedStream stream(*file, fileLength, hashBuffer);
    // Length bytes are read through the same stream, so they enter the hash buffer like the rest
    // of the record.
    auto nextByte = [&stream]() { return stream.ReadByte(); };
    std::int32_t commandNumber = 0;
    Command command;
    try {
        if (ByteOrEnd(stream) != 'K' || ByteOrEnd(stream) != 'V' || ByteOrEnd(stream) != 1 || ByteOrEnd(stream) != 0) {
            return 0;
        }
        for (;;) {
            // A used-up window at a record boundary is the normal end if the whole file has been
            // loaded. Otherwise the next ReadByte refills the window and the loop goes on.
            if (stream.Position() == stream.Length()) {
                if (stream.FileAtEnd()) {
                    return commandNumber;
                }
                DebugJournal::WentPastFailurePoint();
            }
            // Cleared before the marker is read, so the marker itself is part of the sealed bytes
            // while the file header and the previous record are not.
            stream.ResetHash();
            if (ByteOrEnd(stream) != Journal::c_recordMarker) {
                // A byte that does not start a record is skipped, so the scan moves on one byte at
                // a time until it finds a marker.
                continue;
            }
            const std::int32_t count = BinaryReaderExtensions::ReadCompressedInt32(nextByte);
            values.clear();
            bool complete = true;
            for (std::int32_t i = 0; i < count; ++i) {
                const std::uint8_t marker = ByteOrEnd(stream);
                if (marker != Journal::c_textMarker && marker != Journal::c_typedMarker) {
                    complete = false;
                    break;
                }
                const std::uint32_t length =
                    static_cast<std::uint32_t>(BinaryReaderExtensions::ReadCompressedInt32(nextByte));
                // The length comes from the file, so it is capped by what the file can still hold
                // before any memory is allocated. With 300 bytes left and a stated length of
                // 1,000,000, only 300 are allocated and read, and the comparison with the full
                // length then marks the record incomplete.
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(length, stream.Remaining()));
                if (marker == Journal::c_textMarker) {
                    std::string text(take, '\0');
                    if (stream.Read(reinterpret_cast<std::uint8_t*>(text.data()), take) < length) {
                        complete = false;
                        break;
                    }
                    values.emplace_back(DecodeText(std::move(text)));
                } else {
                    valueBuffer.resize(take);
                    if (stream.Read(valueBuffer.data(), take) < length) {
                        complete = false;
                        break;
                    }
                    values.push_back(DecodeTyped(valueBuffer));
                }
            }
            // An incomplete record is dropped without being counted, and the search for a marker
            // resumes at the current position, not at the start of that record.
            if (!complete) {
                continue;
            }
            if (ByteOrEnd(stream) != Journal::c_randomMarker) {
                return commandNumber;
            }
            std::uint8_t scratch[20];
            stream.Read(scratch, Journal::c_randomLength);
            std::uint8_t expected[20];
            // Must be computed before the next byte is read: the random bytes belong to the sealed
            // data, but the seal marker and the seal do not, and reading them would append them to
            // hashBuffer.
            const bool sealed = hmac.Seal(hashBuffer.data(), hashBuffer.size(), commandNumber, expected);
            if (ByteOrEnd(stream) != Journal::c_sealMarker) {
                return commandNumber;
            }
            // A short read, a failed calculation and a mismatch all count as an invalid seal. The
            // end marker is then checked too, and nothing of the record is applied unless both are
            // right.
            const bool valid = stream.Read(scratch, 20) == 20 && sealed && CRYPTO_memcmp(scratch, expected, 20) == 0;
            if (ByteOrEnd(stream) != Journal::c_endMarker || !valid) {
                return commandNumber;
            }
            // Counted only after the seal has been verified, so the first record is checked with
            // number 0, the second with 1, and so on.
            ++commandNumber;
            DebugJournal::BytesThatWereReadFromFile = static_cast<std::int64_t>(stream.FileLoaded());
            DebugJournal::BytesToReadFromBuffer = static_cast<std::int64_t>(stream.Length());
            DebugJournal::BytesThatWereReadFromBuffer = static_cast<std::int64_t>(stream.Position());
            command.Name = *values[0].ToString();
            command.Key = values[1].ToString().value_or(std::string());
            // The first two values are the name and the key, the rest are arguments. They are
            // moved out, which is fine because the vector is cleared before the next record.
            command.Arguments.assign(std::make_move_iterator(values.begin() + 2), std::make_move_iterator(values.end()));
            // A command without a handler changes nothing in the target but still counts, which
            // keeps the numbering in step with the seals.
            if (const Command::Handler handler = journal.FindHandler(command.Name)) {
                handler(target, command);
            }
            DebugJournal::AddReadKey();
        }
    } catch (const JournalReplayFailure&) {
        // Damage ends the replay but does not undo it: the records applied before this point stay
        // in the target.
        return commandNumber;
    }
}

} // namespace Previous

// ---- Replay of 1, 10 and 50 MB journals; SQLite loads the database that the same saves made ----

std::filesystem::path JournalPath(std::int64_t megabytes)
{
    return Folder() / ("replay-" + std::to_string(megabytes) + ".storage");
}
std::filesystem::path DatabasePath(std::int64_t megabytes)
{
    return Folder() / ("replay-" + std::to_string(megabytes) + ".db");
}

// Feeds the same saves to a journal and a database until the journal reaches the wanted size. The
// journal keeps every round, while the database replaces its rows and ends with 10,710 of them
// whatever the size.
void MakeHistory(std::int64_t megabytes)
{
    const std::filesystem::path path = JournalPath(megabytes);
    // The history is built once per size and shared by the three replay benchmarks and their
    // repeated calls.
    if (std::filesystem::exists(path)) {
        return;
    }
    const Engine::FileSystem files(Folder());
    Journal journal(path, JournalSettings::SealKey(), files);
    auto writer = journal.OpenWrite(true, -1);
    Sqlite sqlite(DatabasePath(megabytes), true);
    for (int round = 0;; ++round) {
        const Save save = MakeSave(round, 10);
        Record(journal, save);
        journal.Flush();
        sqlite.Apply(save);
        // Checked after the flush, so the size includes the save just written. The file therefore
        // ends at or somewhat above the target, which is 10,485,760 bytes for 10 MB.
        if (static_cast<std::int64_t>(std::filesystem::file_size(path)) >= megabytes * 1024 * 1024) {
            break;
        }
    }
}

void BM_OursReplay(benchmark::State& state)
{
    MakeHistory(state.range(0));
    const std::filesystem::path path = JournalPath(state.range(0));
    const Engine::FileSystem files(Folder());
    Timed timed(state, "Ours/Replay/" + std::to_string(state.range(0)) + "MB");
    for (auto _ : state) {
        // A new store and journal are made in each pass, so each replay starts from an empty state
        // and their construction is part of the measured time.
        KeyValueStorage store(path, files);
        Journal journal(path, JournalSettings::SealKey(), files);
        journal.ExecuteCommands(store);
        benchmark::DoNotOptimize(store.Collection().Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_OursReplay)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_PreviousReplay(benchmark::State& state)
{
    MakeHistory(state.range(0));
    const std::filesystem::path path = JournalPath(state.range(0));
    const Engine::FileSystem files(Folder());
    Timed timed(state, "Previous/Replay/" + std::to_string(state.range(0)) + "MB");
    for (auto _ : state) {
        KeyValueStorage store(path, files);
        Journal journal(path, JournalSettings::SealKey(), files);
        // The journal object serves only to look up handlers here; the reading and seal checks are
        // done by Previous::Replay, so both readers apply commands through the same code.
        benchmark::DoNotOptimize(Previous::Replay(files, path, journal, store));
        benchmark::DoNotOptimize(store.Collection().Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_PreviousReplay)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_SQLiteReplay(benchmark::State& state)
{
    MakeHistory(state.range(0));
    Timed timed(state, "SQLite/Replay/" + std::to_string(state.range(0)) + "MB");
    for (auto _ : state) {
        // Opened without clearing, since the rows made by MakeHistory are what is loaded. Opening,
        // preparing and closing are timed as well, like the construction of the store on the other
        // side.
        Sqlite sqlite(DatabasePath(state.range(0)), false);
        benchmark::DoNotOptimize(sqlite.LoadAll());
    }
    // The same final state, so the same journal bytes count as processed.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(JournalPath(state.range(0)))));
}
BENCHMARK(BM_SQLiteReplay)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

// ---- Compaction of a realistic store: three ~4k-key dictionaries, 200 singles, a 50 KB text.
// SQLite writes the same whole state durably in one transaction and checkpoints its WAL. ----

Save RealisticState()
{
    Save save = MakeSave(1, 200);
    // Adds one text of 51,200 characters, the only string among the values, so both stores also
    // have to write a large entry.
    save.singles.emplace_back("crvn:rc:r", Value(std::string(50 * 1024, 'j')));
    return save;
}

void BM_OursCompaction(benchmark::State& state)
{
    const Save save = RealisticState();
    const std::filesystem::path folder = Folder() / "compaction";
    std::filesystem::create_directories(folder);
    const Engine::FileSystem files(folder);
    KeyValueStorage store(folder / "Shared.storage", files);
    store.Start();
    for (const auto& [name, pairs] : save.dictionaries) {
        store.PutDictionary(name, std::span<const DictionaryValue::Pair>(pairs));
    }
    for (const auto& [key, value] : save.singles) {
        store.PutValue(key, value);
    }
    // The store is filled before the clock starts, so only the pause calls below are measured.
    Timed timed(state, "Ours/Compaction");
    for (auto _ : state) {
        store.OnApplicationPaused(true);
    }
}
BENCHMARK(BM_OursCompaction)->Unit(benchmark::kMillisecond);

void BM_SQLiteCompaction(benchmark::State& state)
{
    const Save save = RealisticState();
    Sqlite sqlite(Folder() / "compaction.db", true);
    Timed timed(state, "SQLite/Compaction");
    for (auto _ : state) {
        sqlite.Apply(save);
        // Copies the WAL into the database file and cuts it to zero length, so each pass pays for
        // the full write and the next one starts with an empty log.
        sqlite.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
}
BENCHMARK(BM_SQLiteCompaction)->Unit(benchmark::kMillisecond);

// ---- One SetValue and its share of a flush (owners flush right after they save; here every
// tenth set) ----

constexpr int c_setsPerFlush = 10;

void BM_OursSetValue(benchmark::State& state)
{
    const std::filesystem::path folder = Folder() / "set";
    std::filesystem::create_directories(folder);
    const Engine::FileSystem files(folder);
    KeyValueStorage store(folder / "Shared.storage", files);
    store.Start();
    int i = 0;
    Timed timed(state, "Ours/SetValue+flush share");
    for (auto _ : state) {
        // Keys repeat after 200 sets, so the store stops growing while the values keep changing:
        // set 205 writes 205 to "st:5".
        store.PutValue("st:" + std::to_string(i % 200), Value(i));
        // The counter is raised before the test, so the flush comes after the 10th, 20th and 30th
        // set, not before the first.
        if (++i % c_setsPerFlush == 0) {
            store.FlushJournal();
        }
    }
}
BENCHMARK(BM_OursSetValue);

void BM_SQLiteSetValue(benchmark::State& state)
{
    Sqlite sqlite(Folder() / "set.db", true);
    int i = 0;
    Timed timed(state, "SQLite/SetValue+flush share");
    // Opened before the loop so that the first sets join a transaction too, instead of each
    // committing by itself.
    sqlite.Exec("BEGIN");
    for (auto _ : state) {
        sqlite.Put("st:" + std::to_string(i % 200), Value(i));
        if (++i % c_setsPerFlush == 0) {
            sqlite.Exec("COMMIT");
            sqlite.Exec("BEGIN");
        }
    }
    // Closes the transaction that the loop left open, which may be empty or hold up to nine sets.
    // Timed is still alive here, so this commit counts in the ratio.
    sqlite.Exec("COMMIT");
}
BENCHMARK(BM_SQLiteSetValue);

// ---- The flush after a game: the game's records handed to the file, then made durable with
// fdatasync (what Flush does) or only handed to the system (what it did before). A small game
// writes a few kilobytes; a profile save with the dictionary progress about 135 KB. ----

void BM_FlushAfterGame(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(state.range(0));
    const bool durable = state.range(1) != 0;
    const Engine::FileSystem files(Folder());
    const std::filesystem::path path = Folder() / "flush.storage";
    std::unique_ptr<Engine::FileWriter> writer;
    files.OpenWriter(path, Engine::WriteMode::Create, writer, Journal::c_writeBufferSize);
    const std::vector<std::uint8_t> records(bytes, 0x26);
    // The two variants differ only in the first part of the label, for example "Synced/Flush/2KB"
    // and "Unsynced/Flush/2KB", which is how the final report pairs them.
    Timed timed(state, std::string(durable ? "Synced" : "Unsynced") + "/Flush/" + std::to_string(bytes / 1024) + "KB");
    for (auto _ : state) {
        writer->Write(records);
        benchmark::DoNotOptimize(durable ? writer->SyncData() : writer->Flush());
        // Keeps the file near 64 MB however many iterations run. The truncation falls inside the
        // timed loop but is rare: at 135 KB per write it happens on the 486th.
        if (writer->Length() > 64 * 1024 * 1024) {
            writer->TruncateTo(0);
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}
// The first argument is the byte count and the second selects fdatasync. Each size needs both a 0
// and a 1, or its line is missing from the flush report.
BENCHMARK(BM_FlushAfterGame)
    ->Args({2 * 1024, 0})
    ->Args({2 * 1024, 1})
    ->Args({135 * 1024, 0})
    ->Args({135 * 1024, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
