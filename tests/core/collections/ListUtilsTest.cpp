/*
 * Tests helpers for vectors and other lists: fast removal, resizing, sorting, random draws, casts
 * and switching game objects on or off. The fast removals fill a gap with the last item instead of
 * shifting the rest, so they give up the order, and the expected lists spell out the order that
 * results. Many cases sit in tables whose entries run one operation on a fresh copy of a list. The
 * game object tests need a live runtime before an object is created.
 */
#include <list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "core/collections/ListUtils.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"

namespace {

using Strings = std::vector<std::string>;

bool IsUpper(const std::string& s)
{
    // Looks only at the first character and only at ASCII letters; an empty string does not count
    // as upper case.
    return !s.empty() && s[0] >= 'A' && s[0] <= 'Z';
}

TEST(ListUtilsTest, FastOperationsMoveTheLastItemIntoTheGap)
{
    struct Case {
        const char* name;
        Strings list;
        void (*operation)(Strings&);
        Strings expected;
    };
    // Passing an int to FastErase names a position, passing a string names an item, and an absent
    // item is ignored. In {"b", "c", "b"} the last "b" can land in the first gap, so the moved
    // item has to be tested again. Exclude keeps the order and removes repeated matches too. A
    // negative size for Resize counts as 0.
    const std::vector<Case> cases = {
        {"FastErase first", {"a", "b", "c"}, [](Strings& l) { ListUtils::FastErase(l, 0); }, {"c", "b"}},
        {"FastErase last", {"a", "b", "c"}, [](Strings& l) { ListUtils::FastErase(l, 2); }, {"a", "b"}},
        {"FastErase item", {"a", "b", "c"}, [](Strings& l) { ListUtils::FastErase(l, std::string("a")); }, {"c", "b"}},
        {"FastErase absent item", {"a"}, [](Strings& l) { ListUtils::FastErase(l, std::string("z")); }, {"a"}},
        {"FastRemoveAll inner", {"a", "B", "c", "D"}, [](Strings& l) { ListUtils::FastRemoveAll(l, IsUpper); }, {"a", "c"}},
        {"FastRemoveAll first", {"B", "c", "d"}, [](Strings& l) { ListUtils::FastRemoveAll(l, IsUpper); }, {"d", "c"}},
        {"FastRemoveAll all", {"A", "B"}, [](Strings& l) { ListUtils::FastRemoveAll(l, IsUpper); }, {}},
        {"Exclude", {"a", "b", "b", "c"}, [](Strings& l) { ListUtils::Exclude(l, Strings{"b"}); }, {"a", "c"}},
        {"FastExclude", {"b", "b", "c"}, [](Strings& l) { ListUtils::FastExclude(l, Strings{"b"}); }, {"c"}},
        {"FastExclude moved item", {"b", "c", "b"}, [](Strings& l) { ListUtils::FastExclude(l, Strings{"b"}); }, {"c"}},
        {"AddIfNotExist present", {"a"}, [](Strings& l) { ListUtils::AddIfNotExist(l, "a"); }, {"a"}},
        {"AddIfNotExist absent", {"a"}, [](Strings& l) { ListUtils::AddIfNotExist(l, "b"); }, {"a", "b"}},
        {"Add count", {}, [](Strings& l) { ListUtils::Add(l, "x", 3); }, {"x", "x", "x"}},
        {"Resize down", {"a", "b", "c"}, [](Strings& l) { ListUtils::Resize(l, 1); }, {"a"}},
        {"Resize up", {"a"}, [](Strings& l) { ListUtils::Resize(l, 3); }, {"a", "", ""}},
        {"Resize negative", {"a"}, [](Strings& l) { ListUtils::Resize(l, -2); }, {}},
    };
    for (const Case& c : cases) {
        Strings list = c.list;
        c.operation(list);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST(ListUtilsTest, ReadsEndsAndRefusesOutOfRangeIndexes)
{
    const std::vector<int> list{1, 2, 3};
    EXPECT_EQ(ListUtils::First(list), 1);
    // An empty list yields the default value instead of an error, unlike PopLast below.
    EXPECT_EQ(ListUtils::First(std::vector<int>{}), 0);
    EXPECT_EQ(ListUtils::Last(list), 3);
    // The second argument counts back from the end: 3 - 1 - 2 = 0 is the first item. An argument
    // of 3 or -1 falls outside the list and gives the default 0.
    EXPECT_EQ(ListUtils::Last(list, 2), 1);
    EXPECT_EQ(ListUtils::Last(list, 3), 0);
    EXPECT_EQ(ListUtils::Last(list, -1), 0);

    std::vector<int> popped{4, 5};
    EXPECT_EQ(ListUtils::PopLast(popped), 5);
    EXPECT_EQ(popped, std::vector<int>{4});
    std::vector<int> empty;
    EXPECT_THROW(ListUtils::PopLast(empty), std::out_of_range);
    // In a list of ints the argument is read as a position, not an item. The list holds one item
    // by now, so position 1 is just past its end.
    EXPECT_THROW(ListUtils::FastErase(popped, 1), std::out_of_range);
    EXPECT_THROW(ListUtils::FastErase(popped, -1), std::out_of_range);

    EXPECT_TRUE(ListUtils::Empty(empty));
    EXPECT_TRUE(ListUtils::Empty(std::list<int>{}));
    // The casts give the null pointers a type, which the template needs to deduce the kind of
    // list.
    EXPECT_TRUE(ListUtils::EmptyOrNull(static_cast<const std::vector<int>*>(nullptr)));
    EXPECT_TRUE(ListUtils::EmptyOrNull(static_cast<const std::list<int>*>(nullptr)));
    EXPECT_FALSE(ListUtils::EmptyOrNull(&list));
}

TEST(ListUtilsTest, GrowsCapacityByDoublingWithAFloorOfFour)
{
    struct Case {
        std::size_t capacity;
        int minCapacity;
        std::size_t expected;
    };
    // A capacity that is too small is doubled, but to no less than 4 and no less than the request:
    // 0 becomes 4, 10 becomes 20 for 11, and 50 for 50. A smaller request does not shrink it.
    for (const Case& c : {Case{0, 1, 4}, Case{10, 11, 20}, Case{10, 50, 50}, Case{10, 5, 10}}) {
        std::vector<int> list;
        list.reserve(c.capacity);
        // The standard lets reserve allocate more than asked for, so the starting point is checked
        // before the growth is judged.
        ASSERT_EQ(list.capacity(), c.capacity);
        ListUtils::EnsureCapacity(list, c.minCapacity);
        EXPECT_EQ(list.capacity(), c.expected) << c.capacity << " -> " << c.minCapacity;
    }
    std::vector<int> resized;
    ListUtils::FastResize(resized, 6);
    EXPECT_EQ(resized, std::vector<int>(6, 0));
    EXPECT_EQ(ListUtils::GetBackingArray(resized), resized.data());
}

TEST(ListUtilsTest, InsertionSortIsStable)
{
    struct Item {
        int key;
        char tag;
    };
    std::vector<Item> items{{3, 'a'}, {1, 'b'}, {2, 'c'}, {1, 'd'}, {3, 'e'}};
    // The comparison returns a negative number, zero or a positive number. Plain subtraction is
    // fine for these small keys but would overflow for ints far apart.
    ListUtils::InsertionSort(items, [](const Item& x, const Item& y) { return x.key - y.key; });
    std::string order;
    for (const Item& item : items) {
        order += std::to_string(item.key) + item.tag;
    }
    // The tags show stability: "b" stays before "d" under key 1, and "a" before "e" under key 3.
    EXPECT_EQ(order, "1b1d2c3a3e");
}

TEST(ListUtilsTest, RandomDrawsStayInRangeAndShuffleKeepsTheItems)
{
    // A fixed seed makes the draws repeatable.
    Engine::Random::Seed(7);
    const std::vector<int> list{10, 20, 30, 40};
    for (int i = 0; i < 200; ++i) {
        const int item = ListUtils::RandomItem(list);
        EXPECT_TRUE(item % 10 == 0 && item >= 10 && item <= 40);
        // The second argument is the first position that may be drawn, so from position 2 only 30
        // and 40 are possible.
        EXPECT_GE(ListUtils::RandomItem(list, 2), 30);
        // The list holds no 0, so 0 would mean that nothing was drawn. A negative start must still
        // give an item.
        EXPECT_NE(ListUtils::RandomItem(list, -5), 0);
    }
    EXPECT_EQ(ListUtils::RandomItem(std::vector<int>{}), 0);
    // A start equal to the size leaves nothing to draw from.
    EXPECT_EQ(ListUtils::RandomItem(list, 4), 0);

    std::vector<int> shuffled(50);
    for (int i = 0; i < 50; ++i) {
        shuffled[static_cast<std::size_t>(i)] = i;
    }
    const std::vector<int> original = shuffled;
    ListUtils::Shuffle(shuffled);
    // Fifty items have so many orders that getting the original one back is practically ruled out.
    // Sorting afterwards proves that no item was lost or doubled.
    EXPECT_NE(shuffled, original);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, original);
}

TEST(ListUtilsTest, FastRemoveScopeRemovesWhileWalkingBackwards)
{
    Strings list{"a", "B", "c"};
    {
        ListUtils::FastRemoveScope<std::string> scope(list);
        std::string item;
        Strings seen;
        while (scope.GetNext(item)) {
            seen.push_back(item);
            if (IsUpper(item)) {
                // Walking from the end makes this safe for the walk: when "B" is removed, the item
                // that can fill its place is "c", which was already seen.
                scope.RemoveCurrent();
            }
        }
        // At the end of the walk the output is reset to the default, and there is no current item
        // left to remove.
        EXPECT_EQ(item, "");
        EXPECT_EQ(seen, (Strings{"c", "B", "a"}));
        EXPECT_THROW(scope.RemoveCurrent(), std::out_of_range);
    }
    EXPECT_EQ(list, (Strings{"a", "c"}));

    Strings all{"X", "Y"};
    ListUtils::FastRemoveScope<std::string> scope(all);
    std::string item;
    while (scope.GetNext(item)) {
        scope.RemoveCurrent();
    }
    // The list is read only after the scope is disposed, here by an explicit call and above by the
    // end of the block. The destructor runs again later on this disposed scope.
    scope.Dispose();
    EXPECT_TRUE(all.empty());
}

struct Animal {
    // A virtual member makes the type polymorphic, which a checked downcast at run time requires.
    virtual ~Animal() = default;
};
struct Cat : Animal {};
struct Dog : Animal {};

TEST(ListUtilsTest, CastDownKeepsAbsentItemsAndRefusesOtherTypes)
{
    Cat cat;
    Dog dog;
    const std::vector<Animal*> cats{&cat, nullptr};
    // A null pointer passes through as null, but an object of another type makes the whole cast
    // fail.
    EXPECT_EQ(ListUtils::CastDownToArray<Cat>(cats), (std::vector<Cat*>{&cat, nullptr}));
    const std::vector<Animal*> mixed{&cat, &dog};
    EXPECT_THROW(ListUtils::CastDownToArray<Cat>(mixed), std::bad_cast);
}

class Marker : public Engine::Component {
    ENGINE_COMPONENT(Marker, "Tests.Marker")
};

TEST(ListUtilsTest, SetActiveSkipsObjectsThatNoLongerExist)
{
    Engine::Runtime runtime;
    Engine::GameObject& kept = Engine::GameObject::Create("kept");
    Engine::GameObject& gone = Engine::GameObject::Create("gone");
    const std::vector<Engine::Handle<Engine::GameObject>> objects{kept, gone};
    // The handle in the list now refers to a destroyed object, and the reference must not be used
    // any more. SetActive has to skip it and still reach the other one.
    Engine::DestroyImmediate(gone);
    ListUtils::SetActive(objects, false);
    EXPECT_FALSE(kept.activeSelf());

    Engine::GameObject& holder = Engine::GameObject::Create("holder");
    Engine::GameObject& doomed = Engine::GameObject::Create("doomed");
    // Handles to components switch the game object that carries the component.
    const std::vector<Engine::Handle<Marker>> markers{holder.AddComponent<Marker>(), doomed.AddComponent<Marker>()};
    Engine::DestroyImmediate(doomed);
    ListUtils::SetActive(markers, false);
    EXPECT_FALSE(holder.activeSelf());
    // The component is still found through its handle while its object is inactive, so the object
    // can be switched on again.
    ListUtils::SetActive(markers, true);
    EXPECT_TRUE(holder.activeSelf());
}

} // namespace
