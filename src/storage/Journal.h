#pragma once
// The save file: a 4-byte header ('K', 'V', version 1 as a little-endian 16-bit number)
// followed by sealed records, one per change.
//
// A record is 0x26, the variable-length value count N, the command name and the key (text
// form), the arguments (text form for text, typed form for everything else), 0x40 and eight
// fresh random bytes, 0x23 and the 20-byte HMAC-SHA1 seal, and 0x0A. The seal covers the
// record from 0x26 to the last random byte followed by the record's sequence number (0 for
// the first record after the header) as a 32-bit little-endian number, so a damaged, cut-off,
// edited or moved record is recognised and reading stops there.
//
// A Journal has at most one open mode: a Reader, whose replay applies the file to a store and
// records nothing, or a Writer, which appends one record per AddCommand through a buffered
// stream (bytes reach the file on Flush, Close or a full buffer). The Journal must outlive the
// mode it hands out. Flush and Close put the records on the disk (fdatasync). Failures of the
// file layer come back as values; a write that fails stops
// the writer (later records would not load behind a torn one) and is logged once. Main thread.

#include "storage/Command.h"
#include "storage/Value.h"

#include "engine/platform/FileStatus.h"
#include "engine/platform/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {
class FileReader;
class FileWriter;
}

namespace Quendle::Core::Storage {

class HashedBufferedStream;
class KeyValueStorage;

// What ended a replay early: the error's text (its type and message) and, where known, its stack.
struct JournalReplayError {
    std::string message;
    std::string stackTrace;
};

class Journal {
public:
    enum class JournalReadEndState : std::int32_t {
        Unknown = 0,
        Success = 1,
        WrongVersion = 2,
        FileNotFound = 3,
        FailedAtMarker = 4,
        FailedHashMarker = 5,
        FailedNewLineMarker = 6,
        FailedInvalidHash = 7,
        EndBreak = 8,
    };

    static constexpr std::int16_t Version = 1;
    static constexpr std::size_t c_headerLength = 4;
    static constexpr std::size_t c_randomLength = 8;
    static constexpr std::size_t c_sealLength = 20;
    static constexpr std::uint8_t c_recordMarker = 0x26;
    static constexpr std::uint8_t c_textMarker = 0x24;
    static constexpr std::uint8_t c_typedMarker = 0x25;
    static constexpr std::uint8_t c_randomMarker = 0x40;
    static constexpr std::uint8_t c_sealMarker = 0x23;
    static constexpr std::uint8_t c_endMarker = 0x0A;
    // The write stream's buffer.
    static constexpr std::size_t c_writeBufferSize = 64 * 1024;

    static const char* EndStateName(JournalReadEndState state);

    class IAccessor {
    public:
        virtual ~IAccessor() = default;
        virtual void AddCommand(std::string_view command, std::string_view key, std::span<const Value> values) = 0;
    };

    // The read mode. Records nothing; destroying it closes the journal's read and clears the mode.
    class Reader final : public IAccessor {
    public:
        explicit Reader(Journal& journal) : m_journal(journal) {}
        ~Reader() override;
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;

        void ExecuteCommands(KeyValueStorage& target) { m_journal.ExecuteCommands(target); }
        void AddCommand(std::string_view, std::string_view, std::span<const Value>) override {}

    private:
        Journal& m_journal;
    };

    // The write mode. Destroying it closes the file (flushing everything) and clears the mode.
    class Writer final : public IAccessor {
    public:
        explicit Writer(Journal& journal) : m_journal(journal) {}
        ~Writer() override;
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        void AddCommand(std::string_view command, std::string_view key, std::span<const Value> values) override
        {
            m_journal.WriteRecord(command, key, values);
        }

    private:
        Journal& m_journal;
    };

    // The records of the file, read lazily from its start. Holds the file open until it is
    // destroyed. Next gives false at the end, or when reading failed (Error is then set, and
    // the journal's end state stays what it was). The file is read in large blocks and each
    // record parsed and its seal checked where it lies; the command handed out is refilled in
    // place, so a replay makes no allocation of its own per record beyond the values' texts.
    class CommandReader {
    public:
        explicit CommandReader(Journal& journal);
        ~CommandReader();
        CommandReader(const CommandReader&) = delete;
        CommandReader& operator=(const CommandReader&) = delete;

        bool Next(Command& command);
        const std::optional<std::string>& Error() const { return m_error; }

    private:
        enum class RecordEnd { Accepted, Malformed, Stopped };

        bool Start();
        bool ReadRecord(Command& command);
        // Parses the record whose marker is at file offset `start` into `command`.
        RecordEnd ParseRecord(std::uint64_t start, Command& command);
        void Stop(JournalReadEndState state);
        void RecordProgress();

        Journal& m_journal;
        std::unique_ptr<Engine::FileReader> m_file;
        std::unique_ptr<HashedBufferedStream> m_stream;
        // The file offset of the next byte to read.
        std::uint64_t m_offset = 0;
        std::optional<std::string> m_error;
        std::int32_t m_steppedOver = 0;
        bool m_started = false;
        bool m_finished = false;
    };

    Journal(std::filesystem::path filePath, std::span<const std::uint8_t> key, Engine::FileSystem files);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // None when a mode is already open.
    std::unique_ptr<Reader> OpenRead();
    // None when a mode is already open or the file cannot be opened (see LastOpenStatus).
    // `create` starts a new file (an existing one is cut to zero) with the header and the
    // counter at 0. Otherwise the file is opened for appending, first cut to `truncateTo` when
    // given; a file shorter than its header is started afresh (header, counter 0, the given
    // count ignored); otherwise a `commandNumber` other than -1 replaces the counter.
    std::unique_ptr<Writer> OpenWrite(bool create, std::int32_t commandNumber,
                                      std::optional<std::uint64_t> truncateTo = std::nullopt);
    const Engine::FileStatus& LastOpenStatus() const { return m_lastOpenStatus; }

    // Passes the command to the open mode; with none open nothing is recorded.
    void AddCommand(std::string_view command, std::string_view key, std::span<const Value> values);
    void AddCommand(std::string_view command, std::string_view key, std::initializer_list<Value> values)
    {
        AddCommand(command, key, std::span<const Value>(values.begin(), values.size()));
    }
    // Pushes the writer's buffered bytes to the file and onto the disk (fdatasync), so that a
    // power cut after it loses nothing flushed; success when no writer is open.
    Engine::FileStatus Flush();
    // Flush, then fsync the file.
    Engine::FileStatus Sync();
    // Flush, then close the file; success when no writer is open.
    Engine::FileStatus Close();

    CommandReader ReadCommands() { return CommandReader(*this); }
    // Replays the file into `target` through the handler table. An error from the reading or
    // from a handler ends the replay (it is logged and kept); what came before stays applied.
    void ExecuteCommands(KeyValueStorage& target);
    // Hands the last replay's end state and counts to DebugJournal.
    void FinishedReadingCommands() const;

    void RegisterHandler(std::string_view name, Command::Handler handler);
    Command::Handler FindHandler(std::string_view name) const;

    const std::filesystem::path& FilePath() const { return m_filePath; }
    // Whether AddCommand writes anything now (a writer is the open mode).
    bool IsRecording() const { return m_mode != nullptr && m_file != nullptr; }
    // The next record's sequence number; after a reading, the number of records it accepted.
    std::int32_t CommandNumber() const { return m_commandNumber; }
    JournalReadEndState LastReadEndState() const { return m_lastReadEndState; }
    // The file offset just after the last record the reading accepted (after the header when
    // it accepted none, 0 when the header was not good).
    std::uint64_t AcceptedEnd() const { return m_acceptedEnd; }
    // The last write or flush failed; the file is whole up to DurableLength, which holds
    // DurableCommandNumber records.
    bool WriteFailed() const { return m_writeFailed; }
    std::uint64_t DurableLength() const { return m_durableLength; }
    std::int32_t DurableCommandNumber() const { return m_durableCommandNumber; }

    const std::optional<JournalReplayError>& DebugError() const { return m_debugEx; }
    std::int32_t DebugCommandCount() const { return m_debugCommandCount; }
    std::int32_t DebugHandled() const { return m_debugHandled; }
    std::int32_t DebugNoHandler() const { return m_debugNoHandler; }
    const std::string& DebugLastReadKey() const { return m_debugLastReadKey; }

private:
    friend class CommandReader;

    void WriteRecord(std::string_view command, std::string_view key, std::span<const Value> values);
    void NoteWriteFailure(const Engine::FileStatus& status);
    // Flushes or syncs the writer and, on success, moves the durable mark to the end.
    Engine::FileStatus Settle(std::string_view operation, Engine::FileStatus (Engine::FileWriter::*settle)());
    void ClearMode(IAccessor* mode);
    bool ComputeSeal(const std::uint8_t* data, std::size_t size, std::uint8_t* seal) const;

    struct Hmac;

    std::filesystem::path m_filePath;
    Engine::FileSystem m_files;
    std::unique_ptr<Hmac> m_hmac;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    std::unordered_map<std::string, Command::Handler, NameHash, std::equal_to<>> m_handlers;
    std::vector<std::uint8_t> m_buffer;
    std::unique_ptr<Engine::FileWriter> m_file;
    IAccessor* m_mode = nullptr;
    std::int32_t m_commandNumber = 0;
    JournalReadEndState m_lastReadEndState = JournalReadEndState::Unknown;
    std::uint64_t m_acceptedEnd = 0;
    Engine::FileStatus m_lastOpenStatus;
    bool m_writeFailed = false;
    std::uint64_t m_durableLength = 0;
    std::int32_t m_durableCommandNumber = 0;
    std::optional<JournalReplayError> m_debugEx;
    std::int32_t m_debugCommandCount = 0;
    std::int32_t m_debugHandled = 0;
    std::int32_t m_debugNoHandler = 0;
    std::string m_debugLastReadKey;
};

} // namespace Quendle::Core::Storage
