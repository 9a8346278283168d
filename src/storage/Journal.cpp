#include "storage/Journal.h"

#include "storage/BinaryReaderExtensions.h"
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

// The UTF-8 text of a value's bytes; a malformed sequence becomes the replacement character.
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
    case TypeCode::String:
        return Value(DecodeText(std::string(reinterpret_cast<const char*>(payload), size)));
    case TypeCode::Object:
    case TypeCode::DBNull:
        break;
    }
    // Any other tag is an argument that holds nothing.
    return Value();
}

std::string ErrorText(const std::exception& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string text = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    return text + ": " + error.what();
}

} // namespace

// HMAC-SHA1 under the journal's key, keyed once and restarted for every record.
struct Journal::Hmac {
    EVP_MAC* mac = nullptr;
    EVP_MAC_CTX* context = nullptr;

    explicit Hmac(std::span<const std::uint8_t> key)
    {
        mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        context = mac != nullptr ? EVP_MAC_CTX_new(mac) : nullptr;
        if (context == nullptr) {
            return;
        }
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
    if (m_mode == mode) {
        m_mode = nullptr;
    }
}

bool Journal::ComputeSeal(const std::uint8_t* data, std::size_t size, std::uint8_t* seal) const
{
    if (m_hmac->context == nullptr) {
        return false;
    }
    std::uint8_t counter[4];
    const std::uint32_t number = static_cast<std::uint32_t>(m_commandNumber);
    std::memcpy(counter, &number, sizeof(counter));
    std::size_t length = 0;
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

std::unique_ptr<Journal::Writer> Journal::OpenWrite(bool create, std::int32_t commandNumber,
                                                    std::optional<std::uint64_t> truncateTo)
{
    if (m_mode != nullptr) {
        return nullptr;
    }
    std::unique_ptr<Engine::FileWriter> file;
    Engine::FileStatus status = m_files.OpenWriter(m_filePath, create ? Engine::WriteMode::Create : Engine::WriteMode::Append,
                                                   file, c_writeBufferSize);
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
    if (fresh) {
        m_commandNumber = 0;
    } else if (commandNumber != -1) {
        m_commandNumber = commandNumber;
    }
    m_durableLength = fresh ? 0 : file->Length();
    m_durableCommandNumber = m_commandNumber;
    m_writeFailed = false;
    m_lastOpenStatus = status;
    m_file = std::move(file);
    auto writer = std::make_unique<Writer>(*this);
    m_mode = writer.get();
    return writer;
}

void Journal::AddCommand(std::string_view command, std::string_view key, std::span<const Value> values)
{
    if (m_mode != nullptr) {
        m_mode->AddCommand(command, key, values);
    }
}

void Journal::WriteRecord(std::string_view command, std::string_view key, std::span<const Value> values)
{
    if (!m_file || m_writeFailed) {
        return;
    }
    m_buffer.clear();
    m_buffer.push_back(c_recordMarker);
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
    if (!ComputeSeal(m_buffer.data(), m_buffer.size(), seal)) {
        NoteWriteFailure(Engine::FileStatus::FromErrno(EINVAL, "seal record", m_filePath.string()));
        return;
    }
    m_buffer.push_back(c_sealMarker);
    m_buffer.insert(m_buffer.end(), seal, seal + c_sealLength);
    m_buffer.push_back(c_endMarker);
    ++m_commandNumber;
    const Engine::FileStatus status = m_file->Write(m_buffer);
    if (!status) {
        NoteWriteFailure(status);
    }
}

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
    const auto found = m_handlers.find(std::string(name));
    return found != m_handlers.end() ? found->second : nullptr;
}

void Journal::ExecuteCommands(KeyValueStorage& target)
{
    m_debugEx.reset();
    m_debugCommandCount = 0;
    m_debugHandled = 0;
    m_debugNoHandler = 0;
    m_debugLastReadKey.clear();
    CommandReader reader(*this);
    Command command;
    try {
        while (reader.Next(command)) {
            m_debugLastReadKey = command.Key;
            if (const Command::Handler handler = FindHandler(command.Name)) {
                handler(target, command);
                ++m_debugHandled;
            } else {
                ++m_debugNoHandler;
            }
            ++m_debugCommandCount;
            DebugJournal::AddReadKey();
        }
        if (reader.Error()) {
            m_debugEx = JournalReplayError{*reader.Error(), std::string()};
        }
    } catch (const std::exception& error) {
        m_debugEx = JournalReplayError{ErrorText(error), std::string()};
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

Journal::CommandReader::CommandReader(Journal& journal) : m_journal(journal)
{
    m_hashBuffer.reserve(1024);
    m_valueBuffer.reserve(1024);
}

Journal::CommandReader::~CommandReader() = default;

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
    m_file.reset();
    return false;
}

namespace {

std::uint8_t ByteOrEnd(HashedBufferedStream& stream)
{
    const std::optional<std::uint8_t> byte = stream.ReadByte();
    if (!byte) {
        throw JournalReplayFailure("the save file ends inside a record");
    }
    return *byte;
}

} // namespace

bool Journal::CommandReader::Start()
{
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
    const Engine::FileStatus measured = m_file->Length(m_fileLength);
    if (!measured) {
        m_error = "the save file cannot be measured: " + measured.Text();
        return false;
    }
    DebugJournal::BytesToReadFromFile = static_cast<std::int64_t>(m_fileLength);
    m_stream = std::make_unique<HashedBufferedStream>(*m_file, m_fileLength, m_hashBuffer);
    bool good = false;
    if (ByteOrEnd(*m_stream) == 'K' && ByteOrEnd(*m_stream) == 'V') {
        const std::uint8_t low = ByteOrEnd(*m_stream);
        const std::uint8_t high = ByteOrEnd(*m_stream);
        good = static_cast<std::int16_t>(low | (high << 8)) == Version;
    }
    if (!good) {
        Stop(JournalReadEndState::WrongVersion);
        return false;
    }
    m_journal.m_commandNumber = 0;
    m_journal.m_acceptedEnd = c_headerLength;
    return true;
}

void Journal::CommandReader::RecordProgress()
{
    DebugJournal::BytesThatWereReadFromFile = static_cast<std::int64_t>(m_stream->FileLoaded());
    DebugJournal::BytesToReadFromBuffer = static_cast<std::int64_t>(m_stream->Length());
    DebugJournal::BytesThatWereReadFromBuffer = static_cast<std::int64_t>(m_stream->Position());
}

void Journal::CommandReader::Stop(JournalReadEndState state)
{
    m_journal.m_lastReadEndState = state;
    RecordProgress();
}

bool Journal::CommandReader::ReadRecord(Command& command)
{
    HashedBufferedStream& stream = *m_stream;
    auto nextByte = [&stream]() { return stream.ReadByte(); };
    for (;;) {
        if (stream.Position() == stream.Length()) {
            if (stream.FileAtEnd()) {
                if (!stream.Status().IsOk()) {
                    throw JournalReplayFailure("the save file could not be read to its end");
                }
                Stop(JournalReadEndState::Success);
                return false;
            }
            DebugJournal::WentPastFailurePoint();
        }
        stream.ResetHash();
        if (ByteOrEnd(stream) != c_recordMarker) {
            continue;
        }
        const std::int32_t count = BinaryReaderExtensions::ReadCompressedInt32(nextByte);
        m_values.clear();
        bool complete = true;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t marker = ByteOrEnd(stream);
            if (marker != c_textMarker && marker != c_typedMarker) {
                complete = false;
                break;
            }
            const std::uint32_t length = static_cast<std::uint32_t>(BinaryReaderExtensions::ReadCompressedInt32(nextByte));
            // A length never makes the reader hold more than the bytes the file still has.
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(length, stream.Remaining()));
            if (marker == c_textMarker) {
                std::string text(take, '\0');
                if (stream.Read(reinterpret_cast<std::uint8_t*>(text.data()), take) < length) {
                    complete = false;
                    break;
                }
                m_values.emplace_back(DecodeText(std::move(text)));
            } else {
                m_valueBuffer.resize(take);
                if (stream.Read(m_valueBuffer.data(), take) < length) {
                    complete = false;
                    break;
                }
                m_values.push_back(DecodeTyped(m_valueBuffer));
            }
        }
        if (!complete) {
            // Bytes that no writer numbered: scanning goes on from here.
            ++m_steppedOver;
            continue;
        }
        if (ByteOrEnd(stream) != c_randomMarker) {
            Stop(JournalReadEndState::FailedAtMarker);
            return false;
        }
        std::uint8_t scratch[c_sealLength];
        stream.Read(scratch, c_randomLength);
        std::uint8_t expected[c_sealLength];
        const bool sealed = m_journal.ComputeSeal(m_hashBuffer.data(), m_hashBuffer.size(), expected);
        if (ByteOrEnd(stream) != c_sealMarker) {
            Stop(JournalReadEndState::FailedHashMarker);
            return false;
        }
        const bool valid = stream.Read(scratch, c_sealLength) == c_sealLength && sealed &&
                           CRYPTO_memcmp(scratch, expected, c_sealLength) == 0;
        if (ByteOrEnd(stream) != c_endMarker) {
            Stop(JournalReadEndState::FailedNewLineMarker);
            return false;
        }
        if (!valid) {
            Stop(JournalReadEndState::FailedInvalidHash);
            return false;
        }
        ++m_journal.m_commandNumber;
        m_journal.m_acceptedEnd = stream.FileOffset();
        RecordProgress();
        if (m_values.size() < 2 || m_values[0].GetTypeCode() != TypeCode::String ||
            m_values[1].GetTypeCode() != TypeCode::String) {
            throw JournalReplayFailure("a record holds no command name and key");
        }
        command.Name = *m_values[0].ToString();
        command.Key = m_values[1].ToString().value_or(std::string());
        command.Arguments.assign(std::make_move_iterator(m_values.begin() + 2), std::make_move_iterator(m_values.end()));
        return true;
    }
}

} // namespace Quendle::Core::Storage
