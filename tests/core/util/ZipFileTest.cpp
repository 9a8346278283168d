/*
 * Checks listing and extraction of ZIP archives against files made by a Python script, which runs
 * once for the suite and writes them to a temporary directory. Tests load an archive as bytes,
 * often overwrite single header fields, and build a ZipFile from the result. Damage mostly shows
 * in two places: the entry list becomes shorter, or Extract returns false. Field offsets in the
 * tests count from the start of a central directory header, as the ZIP format lays it out.
 */
#include "core/util/ZipFile.h"

#include "engine/platform/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace Quendle::Core {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Archives written by Python's zipfile, once per test run.
constexpr const char* c_makeArchives = R"PY(
import os, random, sys, zipfile
out = sys.argv[1]
random.seed(7)
noise = bytes(random.getrandbits(8) for _ in range(200000))
pattern = bytes((i * 7) % 251 for i in range(100000))
def make(name, entries, comment=b""):
    with zipfile.ZipFile(os.path.join(out, name), "w") as z:
        for entry, data, method in entries:
            z.writestr(zipfile.ZipInfo(entry) if method is None else entry, data,
                       compress_type=zipfile.ZIP_STORED if method is None else method)
        z.comment = comment
make("plain.zip", [("a.txt", b"hello", zipfile.ZIP_STORED), ("empty.txt", b"", zipfile.ZIP_STORED),
                   ("dir/b.bin", pattern, zipfile.ZIP_DEFLATED)])
# Signature bytes inside entry data, then a comment: only the real end record reaches the end.
make("commented.zip", [("trap.bin", b"xx" + b"PK\x05\x06" + b"\0" * 30, zipfile.ZIP_STORED),
                       ("a.txt", b"hello", zipfile.ZIP_DEFLATED)], comment=b"made for the tests")
make("empty.zip", [])
make("big.zip", [("noise.bin", noise, zipfile.ZIP_STORED), ("a.txt", b"hello", zipfile.ZIP_DEFLATED)])
make("zeros.zip", [("zeros.bin", b"\0" * (10 * 1024 * 1024), zipfile.ZIP_DEFLATED)])
make("methods.zip", [("bz.txt", b"hello" * 100, zipfile.ZIP_BZIP2), ("a.txt", b"hello", zipfile.ZIP_STORED)])
make("names.zip", [("../evil.txt", b"x", zipfile.ZIP_STORED), ("/abs.txt", b"x", zipfile.ZIP_STORED),
                   ("ok/..name", b"ok", zipfile.ZIP_STORED), ("a/../../b", b"x", zipfile.ZIP_STORED)])
)PY";

// The archives are shared by all the tests here and are not changed on disk; a test that needs
// damage works on its own copy of the bytes.
class ZipFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process id keeps test processes running side by side out of each other's directory.
        s_dir = std::filesystem::temp_directory_path() / ("zindle-zip-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        const std::filesystem::path script = s_dir / "make.py";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before Python reads it.
        std::ofstream(script) << c_makeArchives;
        const std::string command = "python3 '" + script.string() + "' '" + s_dir.string() + "'";
        // Needs python3 on the path; any exit status but 0 fails the suite here instead of leaving
        // the tests without archives.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_dir); }

    // A file that can't be opened gives an empty result, not an error.
    static Bytes Archive(const std::string& name)
    {
        std::ifstream in(s_dir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Keeps the first entry if a name occurs twice, and files an entry without a name under "".
    // Tests look names up with [], which makes a default entry for a missing name.
    static std::map<std::string, ZipFile::Entry> ByName(const ZipFile& zip)
    {
        std::map<std::string, ZipFile::Entry> out;
        for (const ZipFile::Entry& entry : zip.Entries())
            out.emplace(entry.FileName.value_or(""), entry);
        return out;
    }

    // The offsets of the central directory headers, in order.
    static std::vector<std::size_t> CentralHeaders(const Bytes& bytes)
    {
        std::vector<std::size_t> found;
        // Written as i + 4 <= size because size - 4 would wrap around for fewer than four bytes.
        // The search compares raw bytes and would also match a signature inside entry data, so
        // tests check the count where it matters.
        for (std::size_t i = 0; i + 4 <= bytes.size(); ++i) {
            if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2)
                found.push_back(i);
        }
        return found;
    }

    // Overwrites four bytes in place, lowest byte first as ZIP stores numbers: 200 becomes C8 00
    // 00 00. The caller must make sure that at + 4 is within the bytes.
    static void Put32(Bytes& bytes, std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }

    static std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

    static inline std::filesystem::path s_dir;
};

TEST_F(ZipFileTest, ListsAndExtractsStoredAndDeflatedEntries)
{
    const ZipFile zip(Archive("plain.zip"));
    ASSERT_EQ(zip.Entries().size(), 3u);
    EXPECT_EQ(zip.Entries().front().FileName, "a.txt");
    auto entries = ByName(zip);
    EXPECT_EQ(entries["a.txt"].Mode, ZipFile::Compression::Store);
    EXPECT_EQ(entries["dir/b.bin"].Mode, ZipFile::Compression::Deflate);
    Bytes out;
    EXPECT_TRUE(zip.Extract(entries["a.txt"], out));
    EXPECT_EQ(Text(out), "hello");
    Bytes empty;
    EXPECT_TRUE(zip.Extract(entries["empty.txt"], empty));
    EXPECT_TRUE(empty.empty());
    Bytes pattern;
    ASSERT_TRUE(zip.Extract(entries["dir/b.bin"], pattern));
    ASSERT_EQ(pattern.size(), 100000u);
    // Checks every 997th byte, 101 of the 100000, against the formula that the script used to make
    // the pattern.
    for (std::size_t i = 0; i < pattern.size(); i += 997)
        EXPECT_EQ(pattern[i], (i * 7) % 251);
}

TEST_F(ZipFileTest, EndRecordIsFoundWithCommentsAndInLargeArchives)
{
    EXPECT_TRUE(ZipFile(Archive("empty.zip")).Entries().empty());
    // An archive without entries is just the end record, which takes 22 bytes when it has no
    // comment.
    EXPECT_EQ(Archive("empty.zip").size(), 22u);

    const ZipFile commented(Archive("commented.zip"));
    auto entries = ByName(commented);
    ASSERT_EQ(entries.size(), 2u);
    Bytes out;
    EXPECT_TRUE(commented.Extract(entries["a.txt"], out));
    EXPECT_EQ(Text(out), "hello");

    const Bytes big = Archive("big.zip");
    // Makes sure that the archive is longer than the longest possible end record, so that its end
    // record has to be found near the end of a larger file.
    ASSERT_GT(big.size(), ZipFile::MaxEndRecordSize);
    const ZipFile large(big);
    auto bigEntries = ByName(large);
    ASSERT_EQ(bigEntries.size(), 2u);
    Bytes noise;
    EXPECT_TRUE(large.Extract(bigEntries["noise.bin"], noise));
    EXPECT_EQ(noise.size(), 200000u);

    // Read from a file rather than memory: the same entries.
    Engine::FileSystem files(s_dir);
    std::unique_ptr<Engine::FileReader> reader;
    ASSERT_TRUE(files.OpenReader("big.zip", reader).IsOk());
    // The reader is moved into the ZipFile, which keeps it for the later Extract.
    const ZipFile fromFile(std::move(reader));
    Bytes again;
    ASSERT_EQ(fromFile.Entries().size(), 2u);
    // The last entry is a.txt, stored behind 200000 bytes of noise, so reading it needs a correct
    // position in the file.
    EXPECT_TRUE(fromFile.Extract(fromFile.Entries().back(), again));
    EXPECT_EQ(Text(again), "hello");
}

TEST_F(ZipFileTest, UnsupportedMethodsSpannedArchivesAndUnsafeNames)
{
    const ZipFile methods(Archive("methods.zip"));
    auto entries = ByName(methods);
    // An entry with an unknown method is still listed; only extracting it fails.
    EXPECT_EQ(entries["bz.txt"].Mode, ZipFile::Compression::Invalid);
    Bytes out;
    EXPECT_FALSE(methods.Extract(entries["bz.txt"], out));

    Bytes spanned = Archive("plain.zip");
    const auto headers = CentralHeaders(spanned);
    ASSERT_EQ(headers.size(), 3u);
    // Offset 34 is the number of the disk on which the entry starts. Setting it to 1 in the second
    // header ends the listing there, so the third entry is missing as well and one remains.
    spanned[headers[1] + 34] = 1;
    EXPECT_EQ(ZipFile(spanned).Entries().size(), 1u);

    const ZipFile names(Archive("names.zip"));
    // Of the four names, "../evil.txt", "/abs.txt" and "a/../../b" are dropped. "ok/..name" stays,
    // because there the two dots only begin a longer name and are not a path part of their own.
    ASSERT_EQ(names.Entries().size(), 1u);
    EXPECT_EQ(names.Entries().front().FileName, "ok/..name");
}

TEST_F(ZipFileTest, SizesAndRatiosAreBounded)
{
    const Bytes zeros = Archive("zeros.zip");
    // Ten megabytes in less than 20000 bytes is a ratio above 524, so the limit of 100 below is
    // certain to be passed.
    ASSERT_LT(zeros.size(), 20000u);
    {
        const ZipFile zip(zeros);
        ASSERT_EQ(zip.Entries().size(), 1u);
        Bytes out;
        EXPECT_TRUE(zip.Extract(zip.Entries().front(), out));
        EXPECT_EQ(out.size(), 10u * 1024 * 1024);
    }
    const struct {
        const char* name;
        ZipFile::Limits limits;
    } tight[] = {{"size", {1024 * 1024, 1100}}, {"ratio", {512ull * 1024 * 1024, 100}}};
    // Each case trips one limit and leaves the other wide enough: 1 MiB is too small for 10 MiB of
    // output while deflate can't reach a ratio of 1100, and 512 MiB is ample while 100 is too low.
    for (const auto& limit : tight) {
        const ZipFile zip(zeros, limit.limits);
        std::size_t written = 0;
        EXPECT_FALSE(zip.Extract(zip.Entries().front(), [&written](std::span<const std::uint8_t> chunk) {
            written += chunk.size();
            return true;
        })) << limit.name;
        // The refusal comes before the first chunk is handed out, so the receiver has nothing to
        // undo.
        EXPECT_EQ(written, 0u) << limit.name;
    }
    // A declared size far beyond what the bytes can hold is refused before inflating.
    Bytes lying = zeros;
    // Offset 24 is the uncompressed size.
    Put32(lying, CentralHeaders(lying)[0] + 24, 0xFFFFFFF0u);
    const ZipFile zip(lying);
    Bytes out;
    EXPECT_FALSE(zip.Extract(zip.Entries().front(), out));
    EXPECT_TRUE(out.empty());
}

TEST_F(ZipFileTest, DamagedArchivesFailDefinedly)
{
    const Bytes plain = Archive("plain.zip");
    const auto headers = CentralHeaders(plain);
    // Each case damages one field of the first entry's central header; Extract must say false.
    const struct {
        const char* name;
        std::size_t field;
        std::uint32_t value;
    } fields[] = {
        {"stored sizes disagree", 24, 4096},
        {"compressed bytes past the end", 20, 0x7FFFFFFF},
        {"local header past the end", 42, 0xFFFFFF00u},
        {"local header elsewhere", 42, 1},
    };
    // The first entry is "hello", stored, so both its sizes are 5. Offset 24 is the uncompressed
    // size, 20 the compressed size and 42 the position of the local header; at position 1 no local
    // header signature begins.
    for (const auto& fault : fields) {
        Bytes damaged = plain;
        Put32(damaged, headers[0] + fault.field, fault.value);
        const ZipFile zip(damaged);
        // These faults don't remove the entry from the listing; they come out only when Extract
        // follows the fields.
        ASSERT_FALSE(zip.Entries().empty()) << fault.name;
        Bytes out;
        EXPECT_FALSE(zip.Extract(zip.Entries().front(), out)) << fault.name;
    }
    // A deflate stream cut short, and one whose bytes are garbage.
    Bytes cut = plain;
    const std::size_t deflated = headers[2];
    // Tells the reader that the last entry, the deflated pattern, has only 200 compressed bytes,
    // so inflating ends too early.
    Put32(cut, deflated + 20, 200);
    const ZipFile cutZip(cut);
    Bytes partial;
    EXPECT_FALSE(cutZip.Extract(cutZip.Entries().back(), partial));
    // A failed Extract may leave some output behind, but never the full 100000 bytes here.
    EXPECT_LT(partial.size(), 100000u);

    // Truncations and random damage never crash and leave a defined listing.
    std::mt19937 random(5);
    // The fixed seed gives the same damage on every run. Every third round cuts the archive,
    // always by at least one byte; the other rounds overwrite eight bytes, which may hit the same
    // place twice.
    for (int round = 0; round < 300; ++round) {
        Bytes damaged = plain;
        if (round % 3 == 0) {
            damaged.resize(random() % plain.size());
        } else {
            for (int flips = 0; flips < 8; ++flips)
                damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        }
        const ZipFile zip(damaged);
        EXPECT_LE(zip.Entries().size(), 3u);
        for (const ZipFile::Entry& entry : zip.Entries()) {
            Bytes out;
            // Damage may miss what matters, so success is allowed, but then the output must have
            // the size that the entry declares.
            if (zip.Extract(entry, out)) {
                EXPECT_EQ(out.size(), entry.UncompressedSize);
            }
        }
    }
    // 21 bytes is one short of the smallest end record.
    EXPECT_TRUE(ZipFile(Bytes(21, 0)).Entries().empty());
    EXPECT_TRUE(ZipFile(Bytes{}).Entries().empty());
}

} // namespace
} // namespace Quendle::Core
