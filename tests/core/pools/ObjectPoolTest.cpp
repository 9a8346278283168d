/*
 * Tests the plain C++ pools: ObjectPool with its callbacks and counters, the list and stack pools,
 * and the scope that borrows a list. Objects are taken, released and taken again, and pointer
 * comparison shows whether one was reused. Refused releases appear both as a false result and as
 * an error line in the captured console. ListPool and StackPool are used through static calls, so
 * those tests give back what they borrowed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/logging/ConsoleLogger.h"
#include "core/pools/ListPool.h"
#include "core/pools/ListPoolScope.h"
#include "core/pools/ObjectPool.h"
#include "core/pools/StackPool.h"
#include "engine/core/Console.h"

namespace Quendle::Core {
namespace {

struct Widget {
    int uses = 0;
};

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed time of day makes the log prefix predictable, so whole lines can be compared
        // below.
        Logging::ConsoleLogger::SetLocalTimeSource([] { return Logging::ConsoleLogger::LocalTime{9, 0, 0, 0}; });
    }
    void TearDown() override { Logging::ConsoleLogger::SetLocalTimeSource({}); }

    // Collects the console lines of one test, so counts of logged errors start from nothing.
    Engine::ConsoleCapture m_console;
};

TEST_F(ObjectPoolTest, CreatesOnDemandAndReusesReleasedObjects)
{
    // The counters are declared before the pool because its callbacks hold references to them.
    int gets = 0;
    int releases = 0;
    ObjectPool<Widget> pool([&](Widget& w) { ++gets, ++w.uses; }, [&](Widget&) { ++releases; });

    Widget* first = pool.Get();
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(pool.countActive(), 1);
    EXPECT_EQ(pool.countInactive(), 0);

    EXPECT_TRUE(pool.Release(first));
    EXPECT_EQ(pool.countActive(), 0);
    EXPECT_EQ(pool.countInactive(), 1);

    EXPECT_EQ(pool.Get(), first);
    // countAll is the number of objects created, active and idle together, so reuse leaves it at
    // 1.
    EXPECT_EQ(pool.countAll(), 1);
    EXPECT_EQ(first->uses, 2);
    Widget* second = pool.Get();
    EXPECT_NE(second, first);
    EXPECT_EQ(pool.countAll(), 2);
    // The get callback runs for new and reused objects alike: first, first again, then second.
    EXPECT_EQ(gets, 3);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(m_console.Lines().empty());
}

TEST_F(ObjectPoolTest, RefusesAndLogsASecondReleaseOfTheSameObject)
{
    int releases = 0;
    // The get callback may be left empty.
    ObjectPool<Widget> pool({}, [&](Widget&) { ++releases; });
    Widget* a = pool.Get();
    Widget* b = pool.Get();
    ASSERT_TRUE(pool.Release(a));

    EXPECT_FALSE(pool.Release(a));
    ASSERT_TRUE(pool.Release(b));
    // Deeper in the stack is caught too.
    EXPECT_FALSE(pool.Release(a));

    const auto lines = m_console.Lines();
    // Four releases were tried and two refused, with one error line for each refusal.
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.severity, Engine::ConsoleSeverity::Error);
        EXPECT_EQ(line.text, "[Core]<09:00:00.000> Internal error. Trying to destroy object that is already "
                             "released to pool.");
    }
    // The callback ran for a and b once each, so a refused release does not reset the object
    // again.
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(pool.countInactive(), 2);
    // The two idle objects go to two different users.
    Widget* first = pool.Get();
    Widget* second = pool.Get();
    // A duplicate entry for a would have handed the same object to both.
    EXPECT_NE(first, second);
    EXPECT_EQ(pool.countAll(), 2);
}

TEST_F(ObjectPoolTest, RefusesObjectsItNeverLent)
{
    ObjectPool<Widget> pool;
    // Lives on the stack, so a pool that took it in could later hand out a dangling pointer.
    Widget stranger;
    EXPECT_FALSE(pool.Release(&stranger));
    EXPECT_FALSE(pool.Release(nullptr));
    EXPECT_EQ(pool.countInactive(), 0);
    EXPECT_EQ(m_console.Lines().size(), 2u);
    // The refusals leave the pool usable, and it creates its own object as usual.
    EXPECT_NE(pool.Get(), nullptr);
}

TEST_F(ObjectPoolTest, PooledListsAndStacksComeBackEmptyWithTheirCapacity)
{
    std::vector<std::string>* list = ListPool<std::string>::Get();
    list->assign(20, "item");
    // Growing a list is the cost that pooling saves, so the release must clear the items but keep
    // the storage.
    const std::size_t capacity = list->capacity();
    ListPool<std::string>::Release(list);
    std::vector<std::string>* again = ListPool<std::string>::Get();
    EXPECT_EQ(again, list);
    EXPECT_TRUE(again->empty());
    EXPECT_EQ(again->capacity(), capacity);
    ListPool<std::string>::Release(again);

    StackPool<int>::Stack* stack = StackPool<int>::Get();
    for (int i = 0; i < 10; ++i) {
        stack->push(i);
    }
    // The stack is returned with ten items still on it, and emptying it is left to the pool.
    StackPool<int>::Release(stack);
    StackPool<int>::Stack* reused = StackPool<int>::Get();
    EXPECT_EQ(reused, stack);
    EXPECT_TRUE(reused->empty());
    StackPool<int>::Release(reused);
}

TEST_F(ObjectPoolTest, ListScopeBorrowsOnFirstUseAndGivesBackOnce)
{
    // A type local to this test gives it a list pool of its own, so no list from another test can
    // disturb the pointer checks.
    struct Item {
        int value = 0;
    };
    // Keeps the address beyond the scope, to be compared with what the pool hands out next.
    std::vector<Item>* borrowed = nullptr;
    {
        ListPoolScope<Item> scope;
        scope.List().push_back({1});
        borrowed = &scope.List();
        scope.Dispose();
        // A second disposal, here by the destructor, gives nothing back twice.
    }
    std::vector<Item>* next = ListPool<Item>::Get();
    EXPECT_EQ(next, borrowed);
    EXPECT_TRUE(next->empty());
    {
        ListPoolScope<Item> untouched;
    }
    // Were the list queued twice, by Dispose() and again by the destructor, this call would return
    // next once more.
    std::vector<Item>* fresh = ListPool<Item>::Get();
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, next);
    ListPool<Item>::Release(next);
    ListPool<Item>::Release(fresh);
    EXPECT_TRUE(m_console.Lines().empty());
}

} // namespace
} // namespace Quendle::Core
