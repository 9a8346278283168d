/*
 * Tests growing, resizing, cloning and comparing byte vectors. The inputs come from a repeatable
 * pattern, so expected contents can be rebuilt from a length alone, and a kept prefix equals the
 * pattern of the shorter length. Growth runs from a table of cases, while comparison is tried over
 * many lengths and positions and at the borders of the arrays.
 */
#include "core/collections/ByteArrayUtils.h"
#include "engine/core/Console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Quendle::Core {
namespace {

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        // The cast wraps modulo 256. The bytes begin 1, 8, 15, 22, and neighbours differ, so a
        // copy shifted by one place is noticed.
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    return bytes;
}

struct GrowthCase {
    size_t length;
    int32_t offset;
    int32_t append;
    size_t expected;
};

class ByteArrayGrowth : public testing::TestWithParam<GrowthCase> { };

TEST_P(ByteArrayGrowth, GrowsToTheExpectedSizeKeepingTheBytes)
{
    const GrowthCase& c = GetParam();
    std::vector<uint8_t> bytes = Pattern(c.length);
    ASSERT_TRUE(ByteArrayUtils::EnsureCapacity(bytes, c.offset, c.append));
    EXPECT_EQ(bytes.size(), c.expected);
    const std::vector<uint8_t> before = Pattern(c.length);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), bytes.begin()));
    // The bytes added behind the old length must be zero.
    EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(c.length), bytes.end(), [](uint8_t b) { return b == 0; }));
}

// The size needed is offset plus append. If it does not fit, the result is the largest of that
// size, twice the old length and 256: 300 bytes needing 301 become 600, but needing 700 become
// 700. A need that already fits, even exactly, changes nothing, and an offset may lie past the old
// end.
INSTANTIATE_TEST_SUITE_P(Table, ByteArrayGrowth,
    testing::Values(GrowthCase { 100, 100, 1, 256 }, GrowthCase { 300, 300, 1, 600 }, GrowthCase { 300, 300, 400, 700 },
        GrowthCase { 0, 0, 10, 256 }, GrowthCase { 0, 0, 0, 0 }, GrowthCase { 256, 10, 10, 256 },
        GrowthCase { 300, 0, 300, 300 }, GrowthCase { 10, 200, 100, 300 }));

TEST(ByteArrayUtils, RefusesToGrowPastTheLargestArray)
{
    Engine::ConsoleCapture capture;
    std::vector<uint8_t> bytes = Pattern(64);
    // Offset plus append is one more than the limit, the smallest request that must fail. The
    // bytes stay as they were.
    EXPECT_FALSE(ByteArrayUtils::EnsureCapacity(bytes, ByteArrayUtils::c_maxArrayLength - 10, 11));
    EXPECT_EQ(bytes, Pattern(64));
    ASSERT_EQ(capture.Lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // lets more text follow.
    EXPECT_EQ(capture.Lines()[0].text.rfind(
                  "byte[] size reached maximum size of array(0x7FFFFFC7), can not write to single byte[].", 0),
        0u);
}

TEST(ByteArrayUtils, ResizeAndCloneKeepThePrefix)
{
    std::vector<uint8_t> bytes = Pattern(10);
    ByteArrayUtils::FastResize(bytes, 4);
    EXPECT_EQ(bytes, Pattern(4));
    ByteArrayUtils::FastResize(bytes, 6);
    // The two bytes cut off by the first resize do not come back; the regained places are zero.
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 1, 8, 15, 22, 0, 0 }));
    EXPECT_THROW(ByteArrayUtils::FastResize(bytes, -1), std::out_of_range);

    const std::vector<uint8_t> source = Pattern(10);
    EXPECT_EQ(ByteArrayUtils::FastCloneWithResize(source, 3), Pattern(3));
    EXPECT_EQ(ByteArrayUtils::FastCloneWithResize(source, 0), std::vector<uint8_t>());
    // A clone can only shorten: 11 of 10 bytes is an invalid argument, while a negative size is
    // out of range.
    EXPECT_THROW(ByteArrayUtils::FastCloneWithResize(source, 11), std::invalid_argument);
    EXPECT_THROW(ByteArrayUtils::FastCloneWithResize(source, -1), std::out_of_range);
}

// Every length around the word sizes, with one differing byte at every position, so that a
// piece or the overlapping last word that is skipped shows up.
TEST(ByteArrayUtils, EqualsFindsADifferenceAtEveryPosition)
{
    for (int32_t count = 0; count <= 33; ++count) {
        const std::vector<uint8_t> xs = Pattern(static_cast<size_t>(count) + 3);
        // The second array drops the three leading bytes, so the first range starts at offset 3
        // and the second at 0.
        std::vector<uint8_t> ys(xs.begin() + 3, xs.end());
        EXPECT_TRUE(ByteArrayUtils::Equals(xs, 3, count, ys)) << count;
        for (int32_t at = 0; at < count; ++at) {
            std::vector<uint8_t> changed = ys;
            changed[static_cast<size_t>(at)] ^= 0x40;
            EXPECT_FALSE(ByteArrayUtils::Equals(xs, 3, count, changed)) << count << " " << at;
        }
    }
}

TEST(ByteArrayUtils, EqualsNeedsTwoRangesOfTheSameCountInsideTheirArrays)
{
    const std::vector<uint8_t> xs = Pattern(8);
    const std::vector<uint8_t> empty;
    // Without a second range the whole second array is compared, so 7 bytes do not equal 8.
    EXPECT_FALSE(ByteArrayUtils::Equals(xs, 0, 7, xs));
    EXPECT_TRUE(ByteArrayUtils::Equals(xs, 2, 3, xs, 2, 3));
    EXPECT_FALSE(ByteArrayUtils::Equals(xs, 2, 3, xs, 3, 3));
    EXPECT_TRUE(ByteArrayUtils::Equals(empty, 0, 0, xs, 4, 0));
    // Equal counts are not enough: one byte at offset 0 lies outside the empty array, so the
    // answer is false and nothing is thrown.
    EXPECT_FALSE(ByteArrayUtils::Equals(empty, 0, 1, xs, 0, 1));
    EXPECT_TRUE(ByteArrayUtils::Equals(xs, 8, 0, xs, 0, 0));
    EXPECT_FALSE(ByteArrayUtils::Equals(xs, 6, 4, xs, 0, 4));
}

} // namespace
} // namespace Quendle::Core
