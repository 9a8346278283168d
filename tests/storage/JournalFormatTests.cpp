/*
 * Pins down the bytes of the journal file in both directions. Some tests write commands through a
 * real Journal and compare the file with bytes built by hand. Others replay a file that was
 * written normally, assembled by hand or copied from the test data, then look at the resulting
 * store and the journal's end state. Hand-built records need the right sequence number, because a
 * record's seal depends on its position in the file.
 */
#include "StorageTestSupport.h"

#include "storage/BinaryReaderExtensions.h"

#include <gmock/gmock.h>

namespace Quendle::Core::Storage::Testing {
namespace {

class JournalFormat : public StorageTest {
protected:
    // Writes one record per command into a new file and returns the file's bytes.
    Bytes Write(const std::vector<std::pair<std::string, std::vector<Value>>>& commands, std::string_view key = "k")
    {
        Journal journal(MainPath(), JournalSettings::SealKey(), Files());
        {
            // Starting from -1 gives the first record number 0, the number the tests pass to Seal.
            // The inner block ends the writer's life before Load reads the file.
            auto writer = journal.OpenWrite(true, -1);
            EXPECT_NE(writer, nullptr);
            for (const auto& [name, values] : commands) {
                journal.AddCommand(name, key, values);
            }
        }
        return Load(MainPath());
    }

    // The bytes one value takes inside a record "X" under the empty key.
    Bytes ValueBytes(const Value& value)
    {
        const Bytes file = Write({{"X", {value}}}, "");
        // Header, record mark, item count, the name "X" (tag, length, letter) and the empty key
        // (tag, length) put the value at offset 11. The tail cut off below is 31 bytes: 0x40 with
        // its 8 bytes, 0x23, the 20-byte seal and 0x0A. A longer name or key, or a second value,
        // would break these figures.
        const std::size_t start = 4 + 1 + 1 + 3 + 2;
        return Bytes(file.begin() + start, file.end() - (1 + 8 + 1 + 20 + 1));
    }
};

TEST_F(JournalFormat, WorkedRecordIsFortyNineBytes)
{
    const Bytes file = Write({{"SSET", {Value(7)}}});
    // The 3 counts name, key and one value. Text is 0x24, length, characters; the number 7 is
    // 0x25, length 5, type tag 0x09 and four bytes, lowest first. The body is 2 + 6 + 3 + 7 + 9 =
    // 27 bytes.
    Bytes body = {0x26, 0x03, 0x24, 0x04, 'S', 'S', 'E', 'T', 0x24, 0x01, 'k', 0x25, 0x05, 0x09, 0x07, 0x00, 0x00, 0x00,
                  0x40, 1, 2, 3, 4, 5, 6, 7, 8};
    // The seal is taken over the 27 body bytes before 0x23 is added, which gives 27 + 1 + 20 + 1 =
    // 49 for the record.
    const Bytes seal = Seal(body, 0);
    Bytes expected = c_header + body;
    expected.push_back(0x23);
    expected = expected + seal;
    expected.push_back(0x0A);
    ASSERT_EQ(file.size(), 4u + 49u);
    EXPECT_EQ(file, expected);
}

TEST_F(JournalFormat, SecondRecordIsSealedWithItsSequenceNumber)
{
    const Bytes file = Write({{"SSET", {Value(7)}}, {"SSET", {Value(7)}}});
    // In this record offsets 0 to 26 are the body, 27 is 0x23 and 28 to 47 are the seal. The
    // command repeats the first one, so the number 1 is what the comparison puts to the test.
    const Bytes second(file.begin() + 4 + 49, file.end());
    const Bytes body(second.begin(), second.begin() + 27);
    EXPECT_EQ(Bytes(second.begin() + 28, second.begin() + 48), Seal(body, 1));
}

TEST(CompressedInt, WritesAndReadsSevenBitGroups)
{
    // Seven bits go into a byte, lowest group first, and the high bit says that more follow. 300
    // is 2 * 128 + 44, so it becomes 0x2C | 0x80 = 0xAC, then 0x02. -1 is written as 32 unsigned
    // bits: four full groups and 0x0F for the last four bits.
    const std::pair<std::int32_t, Bytes> cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16384, {0x80, 0x80, 0x01}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const auto& [value, bytes] : cases) {
        Bytes written;
        EXPECT_EQ(BinaryReaderExtensions::WriteCompressedInt32(written, value), static_cast<int>(bytes.size()));
        EXPECT_EQ(written, bytes);
        std::size_t at = 0;
        const auto next = [&]() -> std::optional<std::uint8_t> {
            return at < bytes.size() ? std::optional<std::uint8_t>(bytes[at++]) : std::nullopt;
        };
        EXPECT_EQ(BinaryReaderExtensions::ReadCompressedInt32(next), value);
    }
    // Five bytes that all announce another, a number that breaks off, and no input. The result is
    // 0 for all three, so it cannot be told from a stored 0 by the value alone.
    for (const Bytes& bad : {Bytes{0x80, 0x80, 0x80, 0x80, 0x80}, Bytes{0x80}, Bytes{}}) {
        std::size_t at = 0;
        const auto next = [&]() -> std::optional<std::uint8_t> {
            return at < bad.size() ? std::optional<std::uint8_t>(bad[at++]) : std::nullopt;
        };
        EXPECT_EQ(BinaryReaderExtensions::ReadCompressedInt32(next), 0);
    }
}

TEST_F(JournalFormat, ValueForms)
{
    // The length after 0x25 includes the type tag: 513 is 0x0201, stored as 01 02, so its length
    // is 3, and an empty value is a lone tag with length 1. A null string takes the same form as
    // "". A date keeps its kind in the top bits of the ticks, which is why UTC ends in 0x40.
    const std::pair<Value, Bytes> cases[] = {
        {Value(""), {0x24, 0x00}},
        {Value(static_cast<const char*>(nullptr)), {0x24, 0x00}},
        {Value(7), {0x25, 0x05, 0x09, 0x07, 0x00, 0x00, 0x00}},
        {Value(static_cast<std::uint16_t>(513)), {0x25, 0x03, 0x08, 0x01, 0x02}},
        {Value(true), {0x25, 0x02, 0x03, 0x01}},
        {Value(), {0x25, 0x01, 0x00}},
        {Value(u'é'), {0x25, 0x03, 0x04, 0xE9, 0x00}},
        {Value(*Decimal::FromParts(1, 2, 3, 0x80020000u)),
         {0x25, 0x11, 0x0F, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0x00, 0x00, 0x02, 0x80}},
        {Value(*DateTime::FromTicks(5, DateTimeKind::Utc)), {0x25, 0x09, 0x10, 5, 0, 0, 0, 0, 0, 0, 0x40}},
    };
    for (const auto& [value, bytes] : cases) {
        EXPECT_EQ(ValueBytes(value), bytes);
    }
}

TEST_F(JournalFormat, EveryTypeRoundTrips)
{
    const std::vector<Value> values = {
        Value(),
        Value(true),
        Value(u'Ñ'),
        Value(static_cast<std::int8_t>(-8)),
        Value(static_cast<std::int16_t>(-16)),
        Value(static_cast<std::uint16_t>(65535)),
        Value(-32),
        Value(4000000000u),
        Value(std::int64_t{-64000000000000}),
        Value(std::uint64_t{18446744073709551615u}),
        Value(1.5f),
        Value(-2.25),
        Value(static_cast<Decimal>(Value("-12345.678"))),
        Value(*DateTime::FromTicks(638000000000000000LL, DateTimeKind::Utc)),
        Value(*DateTime::FromTicks(638000000000000000LL, DateTimeKind::Unspecified)),
        Value(*DateTime::FromTicks(638000000000000000LL, DateTimeKind::Local)),
        Value("año ✓"),
    };
    std::vector<std::pair<std::string, std::vector<Value>>> commands;
    for (const Value& value : values) {
        commands.push_back({"SSET", {value}});
    }
    Journal journal(MainPath(), JournalSettings::SealKey(), Files());
    {
        auto writer = journal.OpenWrite(true, -1);
        for (std::size_t i = 0; i < values.size(); ++i) {
            journal.AddCommand("SSET", "ÑAME " + std::to_string(i), {values[i]});
        }
        // A null string is written as empty text, so it must come back as "" and not as an empty
        // value.
        journal.AddCommand("SSET", "none", {Value(static_cast<const char*>(nullptr))});
    }
    const Replayed replayed = Replay(MainPath());
    EXPECT_EQ(replayed.journal->LastReadEndState(), Journal::JournalReadEndState::Success);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // The fallback is a text, so a lost entry fails the comparison with its original.
        const Value read = replayed.store->GetValueOf("ÑAME " + std::to_string(i), Value("missing"));
        EXPECT_EQ(read.GetTypeCode(), values[i].GetTypeCode()) << i;
        EXPECT_TRUE(read.Equals(values[i])) << i;
        // The kind is compared on its own, so the test does not rely on Equals looking at it.
        if (read.GetTypeCode() == TypeCode::DateTime) {
            EXPECT_EQ(static_cast<DateTime>(read).Kind(), static_cast<DateTime>(values[i]).Kind()) << i;
        }
    }
    EXPECT_EQ(replayed.store->GetValueOf("none", Value()).ToString(), std::optional<std::string>(""));
}

TEST_F(JournalFormat, TypedTagsOnlyTheReaderKnows)
{
    const Bytes name = TextForm("SSET");
    Bytes file = c_header;
    // The unsigned byte 0xFF must come back as 255, which a signed 8-bit value cannot hold, so the
    // reader widens it to Int16.
    file = file + SealedRecord(3, name + TextForm("byte") + Bytes{0x25, 0x02, 0x06, 0xFF}, 0);
    file = file + SealedRecord(3, name + TextForm("odd") + Bytes{0x25, 0x02, 0x13, 0x01}, 1);
    file = file + SealedRecord(3, name + TextForm("text") + Bytes{0x25, 0x03, 0x12, 'h', 'i'}, 2);
    file = file + SealedRecord(3, name + TextForm("short") + Bytes{0x25, 0x00}, 3);
    file = file + SealedRecord(3, name + TextForm("after") + Bytes{0x25, 0x02, 0x03, 0x01}, 4);
    Save(MainPath(), file);
    const Replayed replayed = Replay(MainPath());
    const Value byte = replayed.store->GetValueOf("byte", Value());
    EXPECT_EQ(byte.GetTypeCode(), TypeCode::Int16);
    EXPECT_EQ(static_cast<std::int32_t>(byte), 255);
    EXPECT_TRUE(replayed.store->Has("odd"));
    // The fallback is 1, so an Empty result proves that the unknown tag 0x13 was stored as an
    // empty value and did not drop the record.
    EXPECT_EQ(replayed.store->GetValueOf("odd", Value(1)).GetTypeCode(), TypeCode::Empty);
    EXPECT_EQ(replayed.store->GetValueOf("text", Value()).ToString(), std::optional<std::string>("hi"));
    // A typed value too short to hold its tag ends the replay as damage.
    EXPECT_FALSE(replayed.store->Has("short"));
    // This record is sealed with its proper number 4, yet it is not reached, while the entries
    // before the damage stay loaded.
    EXPECT_FALSE(replayed.store->Has("after"));
    EXPECT_EQ(replayed.journal->LastReadEndState(), Journal::JournalReadEndState::Unknown);
    EXPECT_TRUE(replayed.journal->DebugError().has_value());
}

TEST_F(JournalFormat, GoldenFileKeepsLoading)
{
    // Works on a copy, so the test data itself is left as it is.
    std::filesystem::copy_file(std::filesystem::path(ZINDLE_TEST_DATA_DIR) / "storage" / "golden.storage", MainPath());
    const Replayed replayed = Replay(MainPath());
    ASSERT_EQ(replayed.journal->LastReadEndState(), Journal::JournalReadEndState::Success);
    const KeyValueStorage& store = *replayed.store;
    EXPECT_TRUE(store.GetValueOf("b", Value()).Equals(Value(true)));
    EXPECT_TRUE(store.GetValueOf("c16", Value()).Equals(Value(u'Ñ')));
    EXPECT_TRUE(store.GetValueOf("i8", Value()).Equals(Value(static_cast<std::int8_t>(-8))));
    EXPECT_TRUE(store.GetValueOf("i16", Value()).Equals(Value(static_cast<std::int16_t>(-16))));
    EXPECT_TRUE(store.GetValueOf("u16", Value()).Equals(Value(static_cast<std::uint16_t>(65535))));
    EXPECT_TRUE(store.GetValueOf("i32", Value()).Equals(Value(-32)));
    EXPECT_TRUE(store.GetValueOf("u32", Value()).Equals(Value(4000000000u)));
    EXPECT_TRUE(store.GetValueOf("i64", Value()).Equals(Value(std::int64_t{-64000000000000})));
    EXPECT_TRUE(store.GetValueOf("u64", Value()).Equals(Value(std::uint64_t{18446744073709551615u})));
    EXPECT_TRUE(store.GetValueOf("f", Value()).Equals(Value(1.5f)));
    EXPECT_TRUE(store.GetValueOf("d", Value()).Equals(Value(-2.25)));
    // Compared as text, which also shows that the three decimal places survived.
    EXPECT_EQ(static_cast<Decimal>(store.GetValueOf("dec", Value())).ToText('.'), "-12345.678");
    const DateTime when = static_cast<DateTime>(store.GetValueOf("dt", Value()));
    EXPECT_EQ(when.Ticks(), 638000000000000000LL);
    EXPECT_EQ(when.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(store.GetValueOf("s", Value()).ToString(), std::optional<std::string>("año"));
    EXPECT_EQ(store.GetValueOf("e", Value(1)).GetTypeCode(), TypeCode::Empty);
    std::shared_ptr<ListValue> list;
    ASSERT_TRUE(store.FindEntry("list", list));
    EXPECT_THAT(list->Items(), ::testing::ElementsAre(Value(1), Value("two"), Value(3.0), Value(4)));
    std::shared_ptr<DictionaryValue> dictionary;
    ASSERT_TRUE(store.FindEntry("dict", dictionary));
    EXPECT_EQ(dictionary->Count(), 3);
    EXPECT_TRUE(dictionary->Get("ÑAME")->Equals(Value(7)));
    EXPECT_TRUE(dictionary->Get("x")->Equals(Value("y")));
    EXPECT_TRUE(dictionary->Get("z")->Equals(Value(false)));
    EXPECT_FALSE(store.Has("gone"));
    EXPECT_TRUE(store.GetValueOf(KeyValueStorage::JournalFinishedCompaction, Value()).Equals(Value(true)));
}

} // namespace
} // namespace Quendle::Core::Storage::Testing
