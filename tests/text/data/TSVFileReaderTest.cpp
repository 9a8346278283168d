/*
 * Pins how tab-separated text is split into headers and rows, and how cells are read back: by row
 * and title, through a cursor that moves on one cell per read, and converted to numbers, vectors
 * or enum values. Splitting is a table of cases run through one parameterised test, while the
 * reading tests feed short literals to a reader. Cursor reads depend on order, so adding a cell to
 * a literal shifts each expectation after it.
 */
#include "text/data/TSVFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Console.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// One text and what it must split into. Headers of nullopt mean that the reader has none, which
// differs from an empty list.
struct SplitCase {
    // Becomes part of the test's name, so it must be unique and made of characters that GoogleTest
    // accepts in names.
    const char* name;
    std::string text;
    bool hasTitleRow;
    std::optional<std::vector<std::string>> headers;
    Rows rows;
};

class TSVSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(TSVSplitting, YieldsTheExpectedHeadersAndRows)
{
    const SplitCase& c = GetParam();
    const Data::TSVFileReader reader(c.text, c.hasTitleRow);
    EXPECT_EQ(reader.ColumnHeaders(), c.headers);
    EXPECT_EQ(reader.Data(), c.rows);
    EXPECT_EQ(reader.NumRows(), static_cast<int>(c.rows.size()));
    // The column count is that of the first row, not of the widest: the rows {"a"} and {" ", "z"}
    // give 1.
    EXPECT_EQ(reader.NumColumns(), c.rows.empty() ? 0 : static_cast<int>(c.rows.front().size()));
}

// A carriage return reads as a blank. The last cell of a data row is trimmed, so "b\r" gives "b",
// but titles are not, so "Value\r" gives "Value ". A blank title line leaves the headers unset and
// still uses up the first line, while blank data lines yield no row at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TSVSplitting,
    testing::Values(
        SplitCase{"TitleCarriageReturnLeavesTrailingBlank", "Key\tValue\r\na\tb\r\n", true,
                  std::vector<std::string>{"Key", "Value "}, Rows{{"a", "b"}}},
        SplitCase{"DataCarriageReturnReadsLikeWithout", "a\tb\r\nc\td", false, std::nullopt, Rows{{"a", "b"}, {"c", "d"}}},
        SplitCase{"OnlyTheLastCellIsTrimmed", " a \t b \t c \n", false, std::nullopt, Rows{{" a ", " b ", "c"}}},
        SplitCase{"BlankLinesAreSkipped", "a\n \t \r\n\n\r\n \tz\n", false, std::nullopt, Rows{{"a"}, {" ", "z"}}},
        SplitCase{"EmptyCellsAreKept", "a\t\t\tb", false, std::nullopt, Rows{{"a", "", "", "b"}}},
        SplitCase{"TrailingLineFeedGivesNoRow", "x\ty\n", false, std::nullopt, Rows{{"x", "y"}}},
        SplitCase{"BlankTitleLineStillSkipsTheFirstLine", " \r\na\tb\n", true, std::nullopt, Rows{{"a", "b"}}},
        SplitCase{"TitleOnlyIsNeverData", "k\tv", true, std::vector<std::string>{"k", "v"}, Rows{}},
        SplitCase{"UnicodeWhiteSpaceIsTrimmed", "a\t\xC2\xA0z\xE3\x80\x80", false, std::nullopt, Rows{{"a", "z"}}},
        SplitCase{"EmptyText", "", false, std::nullopt, Rows{}},
        SplitCase{"EmptyTextWithTitle", "", true, std::nullopt, Rows{}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(TSVFileReader, NamedColumnsUseTheLastMatchingExactTitle)
{
    Engine::ConsoleCapture console;
    // "name" heads columns 1 and 2; the later one wins, so row 0 answers "second" and not "first".
    const Data::TSVFileReader reader("id\tname\tname\tz\r\n1\tfirst\tsecond\tlast\n", true);
    EXPECT_EQ(reader.GetString(0, "name"), "second");
    EXPECT_EQ(reader.GetString(0, "id"), "1");
    // The title line's carriage return became a blank on the last header only.
    const Data::TSVFileReader crTitle("id\tname\r\n1\tx\n", true);
    EXPECT_EQ(crTitle.GetString(0, "name"), "");
    EXPECT_EQ(crTitle.GetString(0, "name "), "x");

    const Data::TSVFileReader blankTitle("\na\tb\n", true);
    EXPECT_EQ(blankTitle.GetString(0, "a"), "");
    const Data::TSVFileReader noTitle("a\tb\n", false);
    EXPECT_EQ(noTitle.GetString(0, "a"), "");

    // The three misses are "name" on crTitle and "a" on the two readers without headers. Each
    // gives an empty string and one console line instead of throwing.
    const std::vector<std::string> lines = console.Texts();
    ASSERT_EQ(lines.size(), 3u);
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("Invalid column name specified: "), std::string::npos) << line;
    }
}

TEST(TSVFileReader, CursorWalksRowsAndStaysInside)
{
    Data::TSVFileReader reader("a\tb\tc\nd\n", false);
    EXPECT_EQ(reader.GetString(), "a");
    // Looks at the current cell without moving on, so the next read still gets "b".
    EXPECT_FALSE(reader.IsEmpty());
    EXPECT_EQ(reader.GetString(), "b");
    EXPECT_EQ(reader.GetString(), "c");
    // Reading "c", the last cell of row 0, moves the cursor to the start of row 1.
    EXPECT_EQ(reader.CurrentRow(), 1);
    EXPECT_EQ(reader.CurrentColumn(), 0);
    EXPECT_EQ(reader.GetString(), "d");
    // The cursor is now past the last cell, where reading and testing for emptiness both throw.
    // The indexed calls below throw too, for column 3 of a three-cell row, row -1 and row 2 of
    // two.
    EXPECT_THROW(reader.GetString(), std::out_of_range);
    EXPECT_THROW(reader.IsEmpty(), std::out_of_range);
    EXPECT_THROW(reader.GetString(0, 3), std::out_of_range);
    EXPECT_THROW(reader.GetString(-1, 0), std::out_of_range);
    EXPECT_THROW(reader.GetRowColumnCount(2), std::out_of_range);
    // A failed read does no lasting harm: after Reset() the walk starts again at the first cell.
    reader.Reset();
    EXPECT_EQ(reader.GetString(), "a");
}

TEST(TSVFileReader, TypedReadsConvertCultureIndependently)
{
    // Row 0 holds eight cells for GetBool, the eighth one empty, followed by six for GetInt; row 1
    // holds seven for GetFloat. The loop count and the number of reads below must match this.
    Data::TSVFileReader reader(
        "1\ttrue\tTRUE\tTrue\tyes\t0\t true\t\t"
        "-12 \t12abc\t2147483648\t+7\t2147483647\t-2147483648\n"
        "1.5\t-2.5e3\t 3 \t1,5\tx\t.25\t1e400\n",
        false);
    std::vector<bool> bools;
    for (int i = 0; i < 8; ++i) {
        bools.push_back(reader.GetBool());
    }
    // "1" and "true" in whatever case shown here count as true. "yes", "0", " true" with its
    // leading blank and the empty cell are false.
    EXPECT_EQ(bools, (std::vector<bool>{true, true, true, true, false, false, false, false}));
    // Blanks around a number are accepted. "12abc" and 2147483648, one more than an int holds,
    // both read as 0.
    EXPECT_EQ(reader.GetInt(), -12);
    EXPECT_EQ(reader.GetInt(), 0);
    EXPECT_EQ(reader.GetInt(), 0);
    EXPECT_EQ(reader.GetInt(), 7);
    EXPECT_EQ(reader.GetInt(), 2147483647);
    // Written as a difference because 2147483648 does not fit an int, so the negated literal would
    // have a wider type.
    EXPECT_EQ(reader.GetInt(), -2147483647 - 1);

    EXPECT_FLOAT_EQ(reader.GetFloat(), 1.5f);
    EXPECT_FLOAT_EQ(reader.GetFloat(), -2500.0f);
    EXPECT_FLOAT_EQ(reader.GetFloat(), 3.0f);
    // A comma is no decimal point, so "1,5" gives 0 just as "x" does.
    EXPECT_FLOAT_EQ(reader.GetFloat(), 0.0f);
    EXPECT_FLOAT_EQ(reader.GetFloat(), 0.0f);
    EXPECT_FLOAT_EQ(reader.GetFloat(), 0.25f);
    // A float out of range becomes infinity, unlike an int out of range, which becomes 0.
    EXPECT_TRUE(std::isinf(reader.GetFloat()));
}

TEST(TSVFileReader, VectorReadsFillFromTheirDefaults)
{
    // Absent parts take the type's default, but parts that are present and unreadable become 0:
    // "1,2" gives w = 1, while "1,2,3,q" gives w = 0. An empty cell counts as one unreadable part,
    // hence the colour {0, 1, 1, 1}. A fifth part, the 9, is ignored.
    Data::TSVFileReader reader("1,2\t1,2,3,q\t\t0.5,0.25,1,0.75,9\t4,,6\n", false);
    EXPECT_EQ(reader.GetQuaternion(), (Data::Quaternion{1.0f, 2.0f, 0.0f, 1.0f}));
    EXPECT_EQ(reader.GetQuaternion(), (Data::Quaternion{1.0f, 2.0f, 3.0f, 0.0f}));
    EXPECT_EQ(reader.GetColour(), (Data::Colour{0.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(reader.GetColour(), (Data::Colour{0.5f, 0.25f, 1.0f, 0.75f}));
    EXPECT_EQ(reader.GetVector3(), (Engine::Vector3{4.0f, 0.0f, 6.0f}));
}

enum class Suit { Hearts, Spades };

} // namespace

// Stands between two unnamed namespaces because a specialisation of a Data template must be
// declared in a namespace that encloses Data. It also has to come before the first GetEnum<Suit>.
template <>
struct Data::EnumNames<Suit> {
    static std::span<const std::pair<std::string_view, Suit>> Names()
    {
        // Static, so the returned span still points at live data after the call.
        static constexpr std::pair<std::string_view, Suit> c_names[] = {{"Hearts", Suit::Hearts},
                                                                        {"Spades", Suit::Spades}};
        return c_names;
    }
};

namespace {

TEST(TSVFileReader, EnumReadsByExactNameOrNumber)
{
    // "0" matches by value, as Hearts is the first enumerator. "hearts" is neither a number nor an
    // exact name, so it throws instead of giving a default.
    Data::TSVFileReader reader("Spades\t0\thearts\n", false);
    EXPECT_EQ(reader.GetEnum<Suit>(), Suit::Spades);
    EXPECT_EQ(reader.GetEnum<Suit>(), Suit::Hearts);
    EXPECT_THROW(reader.GetEnum<Suit>(), std::invalid_argument);
}

} // namespace
