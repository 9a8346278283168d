/*
 * Writes commands to the save file as sealed, numbered records and replays them into a storage
 * when it is opened. OpenRead and OpenWrite hand out one accessor at a time through m_mode; while
 * a writer is open, WriteRecord builds each record in m_buffer and appends it. ExecuteCommands
 * pulls records from a CommandReader, which parses them in the stream's buffer, checks each seal
 * and passes accepted ones to the handler registered under their name. Both directions share
 * m_commandNumber, which goes into every seal, so writing can only continue a file with the number
 * its reading ended at. Flush, Sync and Close share one path that stops reporting success after a
 * failed write.
 */
#include "storage/Journal.h"

#include "storage/BinaryReaderExtensions.h"
#include "storage/CommandReplay.h"
#include "storage/DebugJournal.h"
#include "storage/HashedBufferedStream.h"
#include "storage/JournalLog.h"

#include "engine/core/Random.h"
#include "engine/platform/FileReader.h"
#include "engine/platform/FileWriter.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <simdjson.h>
#include <unicode/unistr.h>

#include <cxxabi.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

namespace Quendle::Core::Storage {
namespace {

static_assert(std::endian::native == std::endian::little, "the save file is written in the machine's byte order");

// The UTF-8 text of a value's bytes into `out`; a malformed sequence becomes the replacement
// character.
void AssignText(std::string& out, const std::uint8_t* bytes, std::size_t size)
{
    // Texts of up to 32 bytes get the inline ASCII test; a longer one, or a short one with a byte
    // of 0x80 or more, goes to the full validator. An empty text passes the loop untouched and is
    // assigned as empty.
    const char* text = reinterpret_cast<const char*>(bytes);
    // Keys and short texts are mostly plain ASCII, checked here without a call.
    bool ascii = size <= 32;
    for (std::size_t i = 0; ascii && i < size; ++i) {
        ascii = bytes[i] < 0x80;
    }
    if (ascii || simdjson::validate_utf8(text, size)) {
        out.assign(text, size);
        return;
    }
    // toUTF8String appends to its target, so the old content has to go first. The repaired text
    // can be longer than the input: one bad byte becomes the three bytes of U+FFFD.
    out.clear();
    icu::UnicodeString::fromUTF8(icu::StringPiece(text, static_cast<std::int32_t>(size))).toUTF8String(out);
}

// Copies through memcpy because payloads lie at arbitrary offsets in the stream's buffer, where a
// direct typed load could be misaligned. No bytes are swapped, which is correct only under the
// byte order asserted above.
template <class T>
T ReadLittleEndian(const std::uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

template <class T>
void AppendLittleEndian(std::vector<std::uint8_t>& out, T value)
{
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void AppendText(std::vector<std::uint8_t>& out, std::string_view text)
{
    out.push_back(Journal::c_textMarker);
    BinaryReaderExtensions::WriteCompressedInt32(out, static_cast<std::int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}

// Writes marker, length, type tag and payload. The length counts the tag as well, hence the + 1,
// and DecodeTyped takes it off again. The bytes appended by the visitor must add up to the size
// listed for the type, or the reader would look for the next marker in the wrong place.
void AppendTyped(std::vector<std::uint8_t>& out, const Value& value)
{
    const TypeCode code = value.GetTypeCode();
    out.push_back(Journal::c_typedMarker);
    BinaryReaderExtensions::WriteCompressedInt32(out, Value::Sizes()[static_cast<std::size_t>(code)] + 1);
    out.push_back(static_cast<std::uint8_t>(code));
    std::visit(
        [&out](const auto& payload) {
            using P = std::decay_t<decltype(payload)>;
            if constexpr (std::is_same_v<P, std::monostate> || std::is_same_v<P, std::string>) {
                // The empty value has no payload; text never takes the typed form.
            } else if constexpr (std::is_same_v<P, bool>) {
                out.push_back(payload ? 1 : 0);
            } else if constexpr (std::is_same_v<P, Decimal>) {
                // The four 32-bit parts go out in the order in which DecodeTyped reads them, at
                // payload offsets 0, 4, 8 and 12.
                AppendLittleEndian(out, payload.Low());
                AppendLittleEndian(out, payload.Middle());
                AppendLittleEndian(out, payload.High());
                AppendLittleEndian(out, payload.Flags());
            } else if constexpr (std::is_same_v<P, DateTime>) {
                AppendLittleEndian(out, payload.ToBinary());
            } else {
                AppendLittleEndian(out, payload);
            }
        },
        value.Data());
}

void NeedBytes(std::size_t have, std::size_t need)
{
    if (have < need) {
        throw JournalReplayFailure("a typed value is too short for its type");
    }
}

// Turns a tag byte and its payload back into a Value. Each case demands only a minimum size: an
// Int32 needs length 5, one for the tag and four for the number, and surplus bytes are ignored
// because the caller advances by the stored length. A payload that is too short raises
// JournalReplayFailure, which ends the replay.
Value DecodeTyped(const std::uint8_t* bytes, std::size_t length)
{
    // Must come before the tag is read and before length - 1, which would wrap around to a huge
    // size for a length of 0.
    NeedBytes(length, 1);
    const std::uint8_t code = bytes[0];
    const std::uint8_t* payload = bytes + 1;
    const std::size_t size = length - 1;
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
        // No value holds an unsigned 8-bit number; the byte is kept as a 16-bit one.
        NeedBytes(size, 1);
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
    // AppendTyped is not used for text, but a text in typed form is still accepted here and
    // decoded like a plain one, so it can also serve as a command name or key.
    case TypeCode::String: {
        std::string text;
        AssignText(text, payload, size);
        return Value(std::move(text));
    }
    case TypeCode::Object:
    case TypeCode::DBNull:
        break;
    }
    // Any other tag is an argument that holds nothing.
    return Value();
}

// Gives "type: message", such as "std::runtime_error: text". The reference is to a polymorphic
// class, so typeid yields the type actually thrown, not std::exception. When demangling fails the
// raw name is used.
std::string ErrorText(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string text = status == 0 && demangled != nullptr ? demangled : mangled;
    // The demangler allocates its result with malloc, so it is released with free, after the text
    // has been copied; on failure the pointer is null and free does nothing.
    std::free(demangled);
    return text + ": " + error.what();
}

} // namespace

// HMAC-SHA1 under the journal's key, keyed once and restarted for every record.
struct Journal::Hmac {
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* context = nullptr;

    // Leaves `context` null when any step fails, and that null is the only sign of failure:
    // ComputeSeal tests it and returns false, so records are then neither written nor accepted.
    explicit Hmac(std::span<const std::uint8_t> key)
    {
        mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        context = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
        if (context == nullptr) {
            return;
        }
        // A writable array because the parameter constructor takes a non-const char pointer; the
        // length 0 tells it to measure the string itself.
        char digest[] = "SHA1";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        if (EVP_MAC_init(context, key.data(), key.size(), params) != 1) {
            EVP_MAC_CTX_free(context);
            context = nullptr;
        }
    }
    ~Hmac()
    {
        EVP_MAC_CTX_free(context);
        EVP_MAC_free(mac);
    }
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;
};

const char* Journal::EndStateName(JournalReadEndState state)
{
    switch (state) {
    case JournalReadEndState::Unknown:
        return "Unknown";
    case JournalReadEndState::Success:
        return "Success";
    case JournalReadEndState::WrongVersion:
        return "WrongVersion";
    case JournalReadEndState::FileNotFound:
        return "FileNotFound";
    case JournalReadEndState::FailedAtMarker:
        return "FailedAtMarker";
    case JournalReadEndState::FailedHashMarker:
        return "FailedHashMarker";
    case JournalReadEndState::FailedNewLineMarker:
        return "FailedNewLineMarker";
    case JournalReadEndState::FailedInvalidHash:
        return "FailedInvalidHash";
    case JournalReadEndState::EndBreak:
        return "EndBreak";
    }
    return "Unknown";
}

Journal::Journal(std::filesystem::path filePath, std::span<const std::uint8_t> key, Engine::FileSystem files)
    : m_filePath(std::move(filePath)), m_files(std::move(files)), m_hmac(std::make_unique<Hmac>(key))
{
    // Construction goes on without a usable seal. The first record written then reports a write
    // failure, and the first complete one read stops with FailedInvalidHash.
    if (m_hmac->context == nullptr) {
        JournalLog::Error("The save file's seal cannot be computed on this system; nothing will load or save");
    }
    Command::SetupCommand(*this);
    m_buffer.reserve(1024);
}

Journal::~Journal()
{
    Close();
}

Journal::Reader::~Reader()
{
    // Close does nothing when no file is open for writing. The accessor holds a reference to the
    // journal, so the journal must outlive it.
    m_journal.Close();
    m_journal.ClearMode(this);
}

Journal::Writer::~Writer()
{
    m_journal.Close();
    m_journal.ClearMode(this);
}

void Journal::ClearMode(IAccessor* mode)
{
    // Compares before clearing, so an accessor that is not the current one cannot end another's
    // turn.
    if (m_mode == mode) {
        m_mode = nullptr;
    }
}

// Seals `size` bytes followed by the current command number as four bytes. A fresh file's first
// record is sealed with number 0 and the second with 1, so a record that was dropped, repeated or
// moved no longer matches its place. Although const, it restarts the one shared context, so calls
// must not overlap.
bool Journal::ComputeSeal(const std::uint8_t* data, std::size_t size, std::uint8_t* seal) const
{
    if (m_hmac->context == nullptr) {
        return false;
    }
    std::uint8_t counter[4];
    const std::uint32_t number = static_cast<std::uint32_t>(m_commandNumber);
    std::memcpy(counter, &number, sizeof(counter));
    std::size_t length = 0;
    // Initialising with a null key restarts the context under the key it already has, which
    // discards whatever an earlier or abandoned computation left in it.
    return EVP_MAC_init(m_hmac->context, nullptr, 0, nullptr) == 1 && EVP_MAC_update(m_hmac->context, data, size) == 1 &&
           EVP_MAC_update(m_hmac->context, counter, sizeof(counter)) == 1 &&
           EVP_MAC_final(m_hmac->context, seal, &length, c_sealLength) == 1 && length == c_sealLength;
}

std::unique_ptr<Journal::Reader> Journal::OpenRead()
{
    if (m_mode != nullptr) {
        return nullptr;
    }
    auto reader = std::make_unique<Reader>(*this);
    m_mode = reader.get();
    return reader;
}

// Returns null while another accessor is open, leaving m_lastOpenStatus alone, and also on a file
// error, which is stored there. A `commandNumber` of -1 keeps the number the journal already
// holds, such as the one left by a replay.
std::unique_ptr<Journal::Writer> Journal::OpenWrite(bool create, std::int32_t commandNumber,
                                                    std::optional<std::uint64_t> truncateTo)
{
    if (m_mode != nullptr) {
        return nullptr;
    }
    std::unique_ptr<Engine::FileWriter> file;
    Engine::FileStatus status = m_files.OpenWriter(m_filePath, create ? Engine::WriteMode::Create : Engine::WriteMode::Append,
                                                   file, c_writeBufferSize);
    // The cut comes before the header test below, so a `truncateTo` of 0, the accepted end after a
    // rejected header, empties the file and makes it count as fresh. A file already shorter than
    // `truncateTo` is left as it is.
    if (status && !create && truncateTo && file->Length() > *truncateTo) {
        status = file->TruncateTo(*truncateTo);
    }
    // A file shorter than its header holds nothing and is started afresh.
    const bool fresh = create || (status && file->Length() < c_headerLength);
    if (status && fresh && file->Length() > 0) {
        status = file->TruncateTo(0);
    }
    if (status && fresh) {
        std::vector<std::uint8_t> header = {'K', 'V'};
        AppendLittleEndian(header, Version);
        status = file->Write(header);
    }
    if (!status) {
        m_lastOpenStatus = status;
        return nullptr;
    }
    // A fresh file must restart at 0 whatever number was passed in, because the reader also starts
    // counting from 0 after the header.
    if (fresh) {
        m_commandNumber = 0;
    } else if (commandNumber != -1) {
        m_commandNumber = commandNumber;
    }
    // The header of a fresh file has been written but not yet settled, so nothing of it counts as
    // durable; the existing content of an appended file counts in full.
    m_durableLength = fresh ? 0 : file->Length();
    m_durableCommandNumber = m_commandNumber;
    m_writeFailed = false;
    m_lastOpenStatus = status;
    m_file = std::move(file);
    auto writer = std::make_unique<Writer>(*this);
    m_mode = writer.get();
    return writer;
}

// Goes to whichever accessor is open. With none open the command is dropped without notice.
void Journal::AddCommand(std::string_view command, std::string_view key, std::span<const Value> values)
{
    if (m_mode != nullptr) {
        m_mode->AddCommand(command, key, values);
    }
}

// Builds the whole record in memory and hands it over in one write: record marker, item count,
// items, random bytes, seal, end marker. After one failure all later records are dropped, since
// they would be numbered as if the lost one were in the file and the reader would reject them.
void Journal::WriteRecord(std::string_view command, std::string_view key, std::span<const Value> values)
{
    if (!m_file || m_writeFailed) {
        return;
    }
    m_buffer.clear();
    m_buffer.push_back(c_recordMarker);
    // The count includes the command name and the key, which lead the items: a command with two
    // values is written with 4.
    BinaryReaderExtensions::WriteCompressedInt32(m_buffer, static_cast<std::int32_t>(values.size() + 2));
    AppendText(m_buffer, command);
    AppendText(m_buffer, key);
    for (const Value& value : values) {
        if (value.GetTypeCode() == TypeCode::String) {
            const std::string* text = std::get_if<std::string>(&value.Data());
            AppendText(m_buffer, text != nullptr ? std::string_view(*text) : std::string_view());
        } else {
            AppendTyped(m_buffer, value);
        }
    }
    m_buffer.push_back(c_randomMarker);
    const std::size_t randomAt = m_buffer.size();
    m_buffer.resize(randomAt + c_randomLength);
    Engine::SecureRandom::Fill(std::span<std::uint8_t>(m_buffer.data() + randomAt, c_randomLength));
    std::uint8_t seal[c_sealLength];
    // The seal covers everything from the record marker through the random bytes; its own marker,
    // the seal and the end marker are added afterwards and stay outside it. ParseRecord has to
    // hash the same range.
    if (!ComputeSeal(m_buffer.data(), m_buffer.size(), seal)) {
        NoteWriteFailure(Engine::FileStatus::FromErrno(EINVAL, "seal record", m_filePath.string()));
        return;
    }
    m_buffer.push_back(c_sealMarker);
    m_buffer.insert(m_buffer.end(), seal, seal + c_sealLength);
    m_buffer.push_back(c_endMarker);
    // Advances only after the seal has used the old number, as the reader does after it has
    // checked one.
    ++m_commandNumber;
    const Engine::FileStatus status = m_file->Write(m_buffer);
    if (!status) {
        NoteWriteFailure(status);
    }
}

// Logs only the first failure. The flag stays set until the next successful OpenWrite and makes
// Settle answer with an error in the meantime.
void Journal::NoteWriteFailure(const Engine::FileStatus& status)
{
    if (m_writeFailed) {
        return;
    }
    m_writeFailed = true;
    JournalLog::Error("Writing the save file failed; changes stay in memory until the next compaction: " + status.Text());
}

Engine::FileStatus Journal::Flush()
{
    return Settle("flush", &Engine::FileWriter::SyncData);
}

Engine::FileStatus Journal::Sync()
{
    return Settle("sync", &Engine::FileWriter::Sync);
}

// Shared by Flush and Sync, which differ only in the writer method passed in. With no file open it
// succeeds; after a failed write it returns EIO without touching the file, so a caller cannot take
// an incomplete file for a saved one.
Engine::FileStatus Journal::Settle(std::string_view operation, Engine::FileStatus (Engine::FileWriter::*settle)())
{
    if (!m_file) {
        return Engine::FileStatus::Success();
    }
    if (m_writeFailed) {
        return Engine::FileStatus::FromErrno(EIO, std::string(operation) + " after a failed write", m_filePath.string());
    }
    const Engine::FileStatus status = ((*m_file).*settle)();
    if (status) {
        // Everything written so far is now in the file: a later failure cuts back to here.
        m_durableLength = m_file->Length();
        m_durableCommandNumber = m_commandNumber;
    } else {
        NoteWriteFailure(status);
    }
    return status;
}

Engine::FileStatus Journal::Close()
{
    if (!m_file) {
        return Engine::FileStatus::Success();
    }
    // Flushes before closing and returns the first error of the two. The file is let go even on
    // failure, so a second Close, such as the one in the journal's destructor after a writer's,
    // simply succeeds.
    Engine::FileStatus status = Flush();
    const Engine::FileStatus closed = m_file->Close();
    m_file.reset();
    if (status && !closed) {
        NoteWriteFailure(closed);
        status = closed;
    }
    return status;
}

void Journal::RegisterHandler(std::string_view name, Command::Handler handler)
{
    m_handlers[std::string(name)] = handler;
}

Command::Handler Journal::FindHandler(std::string_view name) const
{
    const auto found = m_handlers.find(name);
    return found != m_handlers.end() ? found->second : nullptr;
}

// Replays the file into `target` and records how it went in the m_debug fields. Two kinds of
// failure meet in m_debugEx: a parse failure, which the reader turns into its Error, and an
// exception from a handler, caught here. A command without a handler is skipped but still counted.
void Journal::ExecuteCommands(KeyValueStorage& target)
{
    m_debugEx.reset();
    m_debugCommandCount = 0;
    m_debugHandled = 0;
    m_debugNoHandler = 0;
    m_debugLastReadKey.clear();
    CommandReader reader(*this);
    CommandReplay replay(target);
    Command command;
    try {
        while (reader.Next(command)) {
            // Set before the handler runs, so that after a failure it names the record that caused
            // it.
            m_debugLastReadKey = command.Key;
            if (const Command::Handler handler = FindHandler(command.Name)) {
                replay.Apply(handler, command);
                ++m_debugHandled;
            } else {
                ++m_debugNoHandler;
            }
            ++m_debugCommandCount;
            DebugJournal::AddReadKey();
        }
        replay.Finish();
        if (reader.Error()) {
            m_debugEx = JournalReplayError{*reader.Error(), std::string()};
        }
    } catch (const std::exception& error) {
        m_debugEx = JournalReplayError{ErrorText(error), std::string()};
        // What came before the failure stays applied, including the records held back.
        try {
            // Has its own try because Finish can throw again, and that must neither leave this
            // method nor replace the first error.
            replay.Finish();
        } catch (const std::exception& late) {
            JournalLog::Error("The save file's replay could not apply its last dictionaries: " + ErrorText(late));
        }
    }
    if (m_debugEx) {
        JournalLog::Info("The save file's replay ended early: " + m_debugEx->message);
    }
}

void Journal::FinishedReadingCommands() const
{
    DebugJournal::FinishedReadingCommands(m_lastReadEndState, m_debugEx, m_debugLastReadKey, m_debugCommandCount,
                                          m_debugHandled, m_debugNoHandler);
}

Journal::CommandReader::CommandReader(Journal& journal) : m_journal(journal) {}

Journal::CommandReader::~CommandReader() = default;

// Opens the file on the first call, then gives one accepted record per call. False means the end,
// whether clean or not, and stays false; Error and the journal's end state tell the cases apart.
// Only JournalReplayFailure is turned into an error here, and other exceptions pass through.
bool Journal::CommandReader::Next(Command& command)
{
    if (m_finished) {
        return false;
    }
    try {
        if (!m_started) {
            m_started = true;
            if (!Start()) {
                m_finished = true;
                return false;
            }
        }
        if (ReadRecord(command)) {
            return true;
        }
    } catch (const JournalReplayFailure& failure) {
        m_error = ErrorText(failure);
        if (m_stream && !m_stream->Status().IsOk()) {
            *m_error += " (" + m_stream->Status().Text() + ")";
        }
    }
    m_finished = true;
    if (m_steppedOver > 0) {
        JournalLog::Warning("Stepped over " + std::to_string(m_steppedOver) + " malformed record(s) in the save file");
    }
    m_stream.reset();
    m_file.reset();
    return false;
}

namespace {

// Thrown inside a record's parse when its bytes go on past the block held: the block is
// extended and the record parsed again from its start.
struct BlockEnds {};

constexpr const char* c_endsInsideRecord = "the save file ends inside a record";

} // namespace

bool Journal::CommandReader::Start()
{
    // Cleared before anything can fail, so an early return does not leave the result of an earlier
    // read behind.
    m_journal.m_lastReadEndState = JournalReadEndState::Unknown;
    m_journal.m_acceptedEnd = 0;
    const std::filesystem::path& path = m_journal.m_filePath;
    if (!m_journal.m_files.Exists(path)) {
        m_journal.m_lastReadEndState = JournalReadEndState::FileNotFound;
        return false;
    }
    const Engine::FileStatus opened = m_journal.m_files.OpenReader(path, m_file);
    if (!opened) {
        m_error = "the save file cannot be opened: " + opened.Text();
        return false;
    }
    std::uint64_t fileLength = 0;
    const Engine::FileStatus measured = m_file->Length(fileLength);
    if (!measured) {
        m_error = "the save file cannot be measured: " + measured.Text();
        return false;
    }
    DebugJournal::BytesToReadFromFile = static_cast<std::int64_t>(fileLength);
    m_stream = std::make_unique<HashedBufferedStream>(*m_file, fileLength);
    const HashedBufferedStream& stream = *m_stream;
    if (stream.FileLength() == 0) {
        // Nothing was ever loaded: the reader met the zeros the window starts with.
        m_journal.m_lastReadEndState = JournalReadEndState::WrongVersion;
        DebugJournal::BytesThatWereReadFromFile = 0;
        DebugJournal::BytesToReadFromBuffer = static_cast<std::int64_t>(HashedBufferedStream::c_windowSize);
        DebugJournal::BytesThatWereReadFromBuffer = 1;
        return false;
    }
    auto byteOrEnd = [&stream](std::uint64_t at) {
        if (at >= stream.FileLength()) {
            throw JournalReplayFailure(c_endsInsideRecord);
        }
        return *stream.At(at);
    };
    bool good = false;
    // Follows the bytes consumed by each test, so that Stop reports the right position: a file
    // starting with 'K' but without 'V' stops at 2.
    m_offset = 1;
    if (byteOrEnd(0) == 'K') {
        m_offset = 2;
        if (byteOrEnd(1) == 'V') {
            const std::uint8_t low = byteOrEnd(2);
            const std::uint8_t high = byteOrEnd(3);
            m_offset = c_headerLength;
            // The version is stored low byte first: the bytes 1 and 2 give 1 | (2 << 8) = 513.
            good = static_cast<std::int16_t>(low | (high << 8)) == Version;
        }
    }
    if (!good) {
        Stop(JournalReadEndState::WrongVersion);
        return false;
    }
    m_journal.m_commandNumber = 0;
    m_journal.m_acceptedEnd = c_headerLength;
    return true;
}

// Publishes the progress as window figures. In a file of 300000 bytes, offset 262144 still belongs
// to the first window, at position 262144; offset 262145 gives the second, with length 37856,
// position 1 and all 300000 bytes loaded.
void Journal::CommandReader::RecordProgress()
{
    const HashedBufferedStream::Window window = m_stream->WindowAt(m_offset);
    DebugJournal::BytesThatWereReadFromFile = static_cast<std::int64_t>(window.loaded);
    DebugJournal::BytesToReadFromBuffer = static_cast<std::int64_t>(window.length);
    DebugJournal::BytesThatWereReadFromBuffer = static_cast<std::int64_t>(window.position);
}

void Journal::CommandReader::Stop(JournalReadEndState state)
{
    m_journal.m_lastReadEndState = state;
    RecordProgress();
}

bool Journal::CommandReader::ReadRecord(Command& command)
{
    HashedBufferedStream& stream = *m_stream;
    for (;;) {
        // Comes before the end test because a failed or short read lowers FileLength; the test
        // below then sees the true end and, for a failed read, raises the error. Extending from
        // m_offset at the end of the held bytes keeps none of them.
        if (m_offset >= stream.HeldEnd() && m_offset < stream.FileLength()) {
            stream.Extend(m_offset);
        }
        if (m_offset >= stream.FileLength()) {
            if (!stream.Status().IsOk()) {
                throw JournalReplayFailure("the save file could not be read to its end");
            }
            Stop(JournalReadEndState::Success);
            return false;
        }
        if (m_offset % HashedBufferedStream::c_windowSize == 0) {
            // A record starting where the window of the original reader had to be refilled.
            DebugJournal::WentPastFailurePoint();
        }
        const std::uint64_t start = m_offset;
        if (*stream.At(start) != c_recordMarker) {
            // Stray bytes between records are skipped one at a time.
            ++m_offset;
            continue;
        }
        RecordEnd end;
        // Each retry keeps the record from its first byte, so it ends up in one contiguous piece
        // that can be hashed in place. The loop ends because Extend either adds bytes or lowers
        // the file length to what is held.
        for (;;) {
            try {
                end = ParseRecord(start, command);
                break;
            } catch (const BlockEnds&) {
                stream.Extend(start);
            }
        }
        switch (end) {
        case RecordEnd::Accepted:
            return true;
        case RecordEnd::Malformed:
            // Bytes that no writer numbered: scanning goes on from where the parse stopped.
            ++m_steppedOver;
            continue;
        case RecordEnd::Stopped:
            return false;
        }
    }
}

// Parses one record from `start`. m_offset is written only on the ways out, and both limits are
// read afresh on entry, so the parse can be abandoned by BlockEnds and run again. Malformed lets
// the scan go on and leaves the command number alone; Stopped ends the reading with a state.
Journal::CommandReader::RecordEnd Journal::CommandReader::ParseRecord(std::uint64_t start, Command& command)
{
    const HashedBufferedStream& stream = *m_stream;
    const std::uint64_t held = stream.HeldEnd();
    const std::uint64_t fileEnd = stream.FileLength();
    std::uint64_t at = start + 1;
    // The next byte, or none at the end of the file.
    auto next = [&]() -> std::optional<std::uint8_t> {
        if (at < held) {
            return *stream.At(at++);
        }
        if (at >= fileEnd) {
            return std::nullopt;
        }
        throw BlockEnds{};
    };
    auto byteOrEnd = [&]() {
        const std::optional<std::uint8_t> byte = next();
        if (!byte) {
            throw JournalReplayFailure(c_endsInsideRecord);
        }
        return *byte;
    };
    // Up to `count` bytes from here, fewer at the end of the file; their first offset.
    auto take = [&](std::uint64_t count) {
        const std::uint64_t first = at;
        const std::uint64_t end = std::min(at + count, fileEnd);
        if (end > held) {
            throw BlockEnds{};
        }
        at = end;
        return first;
    };
    // Takes in the byte that failed the test, so the reported position lies just after it.
    auto stop = [&](JournalReadEndState state) {
        m_offset = at;
        Stop(state);
        return RecordEnd::Stopped;
    };

    const std::int32_t count = BinaryReaderExtensions::ReadCompressedInt32(next);
    command.Arguments.clear();
    bool named = false;
    bool keyed = false;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t marker = byteOrEnd();
        if (marker != c_textMarker && marker != c_typedMarker) {
            m_offset = at;
            return RecordEnd::Malformed;
        }
        // As an unsigned number a negative length becomes at least 2147483648, which the
        // comparison with the bytes left turns away in any file with less than that remaining.
        const std::uint32_t length = static_cast<std::uint32_t>(BinaryReaderExtensions::ReadCompressedInt32(next));
        if (length > fileEnd - at) {
            // A value cut short by the end of the file.
            m_offset = fileEnd;
            return RecordEnd::Malformed;
        }
        const std::uint8_t* bytes = stream.At(take(length));
        // Item 0 is the name and item 1 the key; from item 2 on there is no target and the value
        // joins the arguments.
        std::string* text = i == 0 ? &command.Name : i == 1 ? &command.Key : nullptr;
        if (marker == c_textMarker) {
            if (text != nullptr) {
                AssignText(*text, bytes, length);
                (i == 0 ? named : keyed) = true;
            } else {
                std::string decoded;
                AssignText(decoded, bytes, length);
                command.Arguments.emplace_back(std::move(decoded));
            }
        } else if (text != nullptr) {
            // A name or key in typed form counts only if it decodes to text; otherwise the old
            // text stays in `command` and the check at the end rejects the record.
            const Value value = DecodeTyped(bytes, length);
            const std::string* payload = std::get_if<std::string>(&value.Data());
            if (payload != nullptr) {
                *text = *payload;
            }
            (i == 0 ? named : keyed) = payload != nullptr;
        } else {
            command.Arguments.push_back(DecodeTyped(bytes, length));
        }
    }
    if (byteOrEnd() != c_randomMarker) {
        return stop(JournalReadEndState::FailedAtMarker);
    }
    take(c_randomLength);
    // The seal covers `start` up to here: a record starting at 100 whose random bytes end at 160
    // has 60 bytes hashed, plus the number.
    const std::uint64_t sealed = at;
    if (byteOrEnd() != c_sealMarker) {
        return stop(JournalReadEndState::FailedHashMarker);
    }
    const std::uint64_t sealAt = take(c_sealLength);
    const bool complete = at - sealAt == c_sealLength;
    if (byteOrEnd() != c_endMarker) {
        return stop(JournalReadEndState::FailedNewLineMarker);
    }
    std::uint8_t expected[c_sealLength];
    const bool valid = complete && m_journal.ComputeSeal(stream.At(start), sealed - start, expected) &&
                       CRYPTO_memcmp(stream.At(sealAt), expected, c_sealLength) == 0;
    if (!valid) {
        return stop(JournalReadEndState::FailedInvalidHash);
    }
    // Moves together with m_acceptedEnd, and only for a valid seal, so the pair tells where the
    // accepted records end and which number the next one needs.
    ++m_journal.m_commandNumber;
    m_journal.m_acceptedEnd = at;
    m_offset = at;
    RecordProgress();
    // Checked after the bookkeeping above: a properly sealed record without name or key still uses
    // up its number and its place, although it ends the replay with an error.
    if (count < 2 || !named || !keyed) {
        throw JournalReplayFailure("a record holds no command name and key");
    }
    return RecordEnd::Accepted;
}

} // namespace Quendle::Core::Storage
