/*
 * Tests the shared queue of string builders and the scope that borrows one from it. Builders are
 * told apart by address, which shows both the order they come back in and whether the same one
 * returned.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/pools/StringUtils.h"

namespace Quendle::Core {
namespace {

// Empties the shared queue for the length of a test and puts the builders back afterwards.
class StringBuilderQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pop() makes a new builder when the queue is empty, so a fixed number of calls works
        // whatever the queue holds.
        for (int i = 0; i < 64; ++i) {
            m_drained.push_back(StringUtils::Pop());
        }
    }
    void TearDown() override
    {
        for (auto& builder : m_drained) {
            StringUtils::Push(std::move(builder));
        }
    }

    std::vector<std::unique_ptr<std::string>> m_drained;
};

TEST_F(StringBuilderQueueTest, HandsBuildersOutFirstInFirstOutAndCleared)
{
    std::vector<const std::string*> pushed;
    for (int i = 0; i < 11; ++i) {
        auto builder = std::make_unique<std::string>(100, 'x');
        // The address is noted before ownership moves into the queue.
        pushed.push_back(builder.get());
        StringUtils::Push(std::move(builder));
    }
    // A null is ignored. Were it queued, it would turn up after the eleven builders in place of
    // the new one.
    StringUtils::Push(nullptr);
    std::vector<std::unique_ptr<std::string>> popped;
    for (std::size_t i = 0; i < pushed.size(); ++i) {
        popped.push_back(StringUtils::Pop());
        EXPECT_EQ(popped.back().get(), pushed[i]) << i;
        EXPECT_TRUE(popped.back()->empty());
        // Clearing keeps the storage, so the 100 characters need no new allocation.
        EXPECT_GE(popped.back()->capacity(), 100u);
    }
    // Empty again: a new builder, not an absent one.
    const std::unique_ptr<std::string> fresh = StringUtils::Pop();
    ASSERT_NE(fresh, nullptr);
    for (const auto& builder : popped) {
        EXPECT_NE(fresh.get(), builder.get());
    }
}

TEST_F(StringBuilderQueueTest, ScopeGivesBackOnlyWhatItBorrowed)
{
    {
        // Disposed without use and then destroyed, which must put nothing into the queue.
        SharedStringBuilderScope untouched;
        untouched.Dispose();
    }
    auto marker = std::make_unique<std::string>();
    const std::string* address = marker.get();
    StringUtils::Push(std::move(marker));
    {
        SharedStringBuilderScope scope;
        scope.Builder() += "text";
        // The same character buffer means the scope took the queued builder and did not make its
        // own.
        EXPECT_EQ(scope.Builder().data(), address->data());
        EXPECT_EQ(scope.ToString(), "text");
    }
    const std::unique_ptr<std::string> back = StringUtils::Pop();
    EXPECT_EQ(back.get(), address);
    EXPECT_TRUE(back->empty());
    // Nothing else was queued by the untouched scope.
    EXPECT_NE(StringUtils::Pop().get(), address);
}

} // namespace
} // namespace Quendle::Core
