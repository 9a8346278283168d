/*
 * Gives each storage test a temporary folder and puts process-wide hooks in place: the random
 * source, the report receiver and the journal's debug state. TearDown has to undo them, or one
 * test would affect the next. The fixture's helpers open stores and journals in that folder with
 * the current seal key, while Load and Save bypass the journal and work on raw bytes. The free
 * functions at the end build record bytes by hand, so that a test can set them against what the
 * journal reads or writes.
 */
#pragma once
// Helpers for the save store's tests: a scratch folder, a deterministic random source, a
// recording report receiver, and raw access to save files.

#include "storage/ACustomExceptionLogging.h"
#include "storage/DebugJournal.h"
#include "storage/Journal.h"
#include "storage/JournalSettings.h"
#include "storage/KeyValueStorage.h"

#include "engine/core/Console.h"
#include "engine/core/Random.h"
#include "engine/platform/FileSystem.h"

#include <openssl/hmac.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quendle::Core::Storage::Testing {

using Bytes = std::vector<std::uint8_t>;

// Keeps reports in arrival order, repeats included, and drops the third argument.
class RecordingReporter final : public ACustomExceptionLogging {
public:
    struct Report {
        CustomExceptionType type;
        std::string info;
    };
    void LogCustomException(CustomExceptionType type, const std::string& info, const std::string&) override
    {
        reports.push_back({type, info});
    }
    // Lets a test compare the sequence of report types without depending on their texts.
    std::vector<CustomExceptionType> Types() const
    {
        std::vector<CustomExceptionType> types;
        for (const Report& report : reports) {
            types.push_back(report.type);
        }
        return types;
    }
    std::vector<Report> reports;
};

// A fresh folder, a counting random source and a recording reporter, all undone afterwards.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_console = std::make_unique<Engine::ConsoleCapture>();
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string rather than a literal.
        std::string pattern = (std::filesystem::temp_directory_path() / "zindle-storage-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
        m_files = std::make_unique<Engine::FileSystem>(m_folder);
        // The counter lives in the closure and runs on from call to call: a first request for 8
        // bytes gets 1 to 8, the next gets 9 to 16. After 255 it wraps to 0.
        std::uint8_t next = 1;
        Engine::SecureRandom::SetSource([next](std::span<std::uint8_t> out) mutable {
            for (std::uint8_t& byte : out) {
                byte = next++;
            }
        });
        DebugJournal::ResetAll();
        m_reporter = std::make_shared<RecordingReporter>();
        DebugJournal::SetCustomExceptionLogging(m_reporter);
    }
    void TearDown() override
    {
        DebugJournal::SetCustomExceptionLogging(nullptr);
        DebugJournal::ResetAll();
        Engine::SecureRandom::SetSource({});
        // The seal key is shared by the whole process, so a key set by one test must not carry
        // over.
        JournalSettings::ResetSealKey();
        std::filesystem::remove_all(m_folder);
        m_console.reset();
    }

    std::filesystem::path MainPath() const { return m_folder / "Shared.storage"; }
    // Appends with += and no separator, so Sibling("previous") is "Shared.storageprevious" next to
    // the main file; the / operator would have made it a path below that file.
    std::filesystem::path Sibling(std::string_view suffix) const
    {
        std::filesystem::path path = MainPath();
        path += std::string(suffix);
        return path;
    }
    const Engine::FileSystem& Files() const { return *m_files; }

    std::unique_ptr<KeyValueStorage> NewStore() const
    {
        return std::make_unique<KeyValueStorage>(MainPath(), *m_files);
    }
    std::unique_ptr<KeyValueStorage> StartedStore() const
    {
        auto store = NewStore();
        store->Start();
        return store;
    }

    // Replays `path` into a store that is never started, so nothing else touches the file.
    struct Replayed {
        // The journal is handed back with the store so that a test can also look at its state
        // after the read.
        std::unique_ptr<KeyValueStorage> store;
        std::unique_ptr<Journal> journal;
    };
    Replayed Replay(const std::filesystem::path& path) const
    {
        Replayed replayed{NewStore(), std::make_unique<Journal>(path, JournalSettings::SealKey(), *m_files)};
        replayed.journal->ExecuteCommands(*replayed.store);
        return replayed;
    }

    std::vector<Command> ReadAll(const std::filesystem::path& path) const
    {
        Journal journal(path, JournalSettings::SealKey(), *m_files);
        auto reader = journal.ReadCommands();
        std::vector<Command> commands;
        Command command;
        // Next refills the same Command, so push_back stores a copy before the following read.
        while (reader.Next(command)) {
            commands.push_back(command);
        }
        return commands;
    }

    // A file that cannot be opened gives an empty result, the same as an empty file.
    static Bytes Load(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Creates the file if needed and truncates it, so shorter content leaves no old tail. The
    // stream closes on return, before a store opens the file.
    static void Save(const std::filesystem::path& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path m_folder;
    std::unique_ptr<Engine::FileSystem> m_files;
    std::shared_ptr<RecordingReporter> m_reporter;
    std::unique_ptr<Engine::ConsoleCapture> m_console;
};

// The seal of a record body (0x26 .. last random byte) at `sequence`, computed independently
// of the journal with OpenSSL's one-shot HMAC.
inline Bytes Seal(const Bytes& body, std::uint32_t sequence,
                  const JournalSettings::SealKeyBytes& key = JournalSettings::DefaultSealKey())
{
    Bytes input = body;
    // The sequence number goes in as four bytes, low byte first: 258 becomes 02 01 00 00. It is
    // part of the sealed input but not of the record, so the same body has a different seal at
    // another position.
    for (int i = 0; i < 4; ++i) {
        input.push_back(static_cast<std::uint8_t>(sequence >> (8 * i)));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), input.data(), input.size(), digest, &length);
    // SHA-1 gives 20 bytes, so the rest of the larger digest buffer is left out.
    return Bytes(digest, digest + length);
}

// A whole record from its values' bytes: marker, count, values, random part, seal, newline.
inline Bytes SealedRecord(std::uint8_t valueCount, const Bytes& values, std::uint32_t sequence)
{
    // With n bytes of values the record is n + 33 bytes long: 2 in front, then 1 + 8 for the
    // random part, 1 + 20 for the seal and the newline. valueCount is written as given and not
    // checked against the values.
    Bytes body = {0x26, valueCount};
    body.insert(body.end(), values.begin(), values.end());
    body.push_back(0x40);
    for (std::uint8_t i = 0; i < 8; ++i) {
        body.push_back(static_cast<std::uint8_t>(0xA0 + i));
    }
    // Taken before 0x23 is added, because the seal covers the body only up to the last random
    // byte.
    const Bytes seal = Seal(body, sequence);
    body.push_back(0x23);
    body.insert(body.end(), seal.begin(), seal.end());
    body.push_back(0x0A);
    return body;
}

// The length is a single byte and counts bytes, not characters: "é" in UTF-8 counts as 2. This
// suits short texts.
inline Bytes TextForm(std::string_view text)
{
    Bytes bytes = {0x24, static_cast<std::uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The left side is taken by value, so the caller's bytes stay as they were and a chain of + can
// reuse its temporaries.
inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline const Bytes c_header = {'K', 'V', 0x01, 0x00};

} // namespace Quendle::Core::Storage::Testing
