/*
 * Checks the value types without the reader: JSONObject as a map that keeps insertion order, and
 * JSONValue as a union whose kind follows from the C++ type it is built from. Objects are filled
 * through Set, then walked and searched, so both ways of reaching an entry are compared with the
 * same expected values.
 */
#include "core/json/JSONValue.h"
#include "JSONTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace Quendle::Core {
namespace {

using namespace JSONTest;

// Large objects switch from a linear search to a hashed index; both must agree on order,
// replacement and lookup.
TEST(JSONObject, KeepsFirstPositionOnReplaceAcrossSizes)
{
    for (const int count : { 3, 9, 17, 1000 }) {
        JSONObject object;
        for (int i = 0; i < count; ++i) {
            object.Set("key" + std::to_string(i), I(i));
        }
        // Replaces the even keys with a value of another kind; with 3 keys the order must stay
        // key0, key1, key2.
        for (int i = 0; i < count; i += 2) {
            object.Set("key" + std::to_string(i), S("replaced"));
        }
        ASSERT_EQ(object.Count(), static_cast<size_t>(count));
        int position = 0;
        for (const JSONObject::Entry& entry : object) {
            EXPECT_EQ(entry.first, "key" + std::to_string(position));
            EXPECT_EQ(entry.second, position % 2 == 0 ? S("replaced") : I(position));
            ++position;
        }
        for (int i = 0; i < count; ++i) {
            const JSONValue* found = object.Find("key" + std::to_string(i));
            ASSERT_NE(found, nullptr) << count << " " << i;
            EXPECT_EQ(*found, i % 2 == 0 ? S("replaced") : I(i));
        }
        // Keys end at count - 1, so this is the first name that was not set.
        EXPECT_FALSE(object.Contains("key" + std::to_string(count)));
        EXPECT_FALSE(object.Contains(""));
    }
}

TEST(JSONObject, CopiesAreIndependentAndComparedInOrder)
{
    JSONObject object;
    for (int i = 0; i < 20; ++i) {
        object.Set(std::to_string(i), I(i));
    }
    // The copy gains a key and changes a value, and the original must show neither.
    JSONObject copy = object;
    copy.Set("20", I(20));
    *copy.Find("0") = S("changed");
    EXPECT_EQ(*object.Find("0"), I(0));
    EXPECT_FALSE(object.Contains("20"));
    EXPECT_EQ(*copy.Find("20"), I(20));

    EXPECT_EQ(O({ { "a", I(1) }, { "b", I(2) } }), O({ { "a", I(1) }, { "b", I(2) } }));
    // The same members in another order make a different object.
    EXPECT_NE(O({ { "a", I(1) }, { "b", I(2) } }), O({ { "b", I(2) }, { "a", I(1) } }));
}

TEST(JSONValue, KindsFollowTheConstructedType)
{
    EXPECT_EQ(JSONValue().Kind(), JSONKind::Null);
    EXPECT_EQ(JSONValue(int64_t { 1 }).Kind(), JSONKind::Int64);
    EXPECT_EQ(JSONValue(1).Kind(), JSONKind::Int32);
    EXPECT_EQ(JSONValue(1u).Kind(), JSONKind::UInt32);
    // int64_t is long on some platforms and long long on others, so both spellings are checked for
    // Int64.
    EXPECT_EQ(JSONValue(1LL).Kind(), JSONKind::Int64);
    EXPECT_EQ(JSONValue(uint64_t { 1 }).Kind(), JSONKind::UInt64);
    EXPECT_EQ(JSONValue(1.0f).Kind(), JSONKind::Float);
    EXPECT_EQ(JSONValue::Decimal(1.0).Kind(), JSONKind::Decimal);
    EXPECT_EQ(JSONValue("text").Kind(), JSONKind::String);
    // A null pointer gives a null value, not an empty string.
    EXPECT_EQ(JSONValue(static_cast<const char*>(nullptr)).Kind(), JSONKind::Null);
    EXPECT_EQ(JSONValue::TextForm("text").Kind(), JSONKind::TextForm);
    // Kind is part of equality, even when the number or text is the same.
    EXPECT_NE(JSONValue(int64_t { 1 }), JSONValue(1.0));
    EXPECT_NE(JSONValue("a"), JSONValue::TextForm("a"));
}

} // namespace
} // namespace Quendle::Core
