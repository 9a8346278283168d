/*
 * Tests a database that finds containers by type, and the bounds checks of the containers
 * themselves. Recording containers write each load and initialise call into one shared list, which
 * shows the order across containers. One of them can be told to throw halfway through loading, to
 * show what the database does with a failure.
 */
#include "text/data/Database.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Console.h"
#include "engine/core/Random.h"
#include "text/data/EnumTypedDatabaseContainer.h"
#include "text/data/TypedDatabaseContainer.h"

namespace {

using Steps = std::vector<std::string>;

// Holds the step list by reference, so the list must outlive the container.
class RecordingContainer : public Data::TypedDatabaseContainer<int> {
public:
    RecordingContainer(std::string name, Steps& steps, bool failLoad = false)
        : m_name(std::move(name))
        , m_steps(steps)
        , m_failLoad(failLoad)
    {
    }

    void Load() override
    {
        m_steps.push_back("load " + m_name);
        // One row goes in before the possible throw, so a failed load leaves one row and a full
        // load two.
        Data().push_back(1);
        if (m_failLoad) {
            throw std::runtime_error("damaged " + m_name);
        }
        Data().push_back(2);
    }
    void Initialise() override { m_steps.push_back("initialise " + m_name); }

private:
    std::string m_name;
    Steps& m_steps;
    bool m_failLoad;
};

// First and Second add nothing but a type of their own, which the database needs as a key.
class First : public RecordingContainer {
    using RecordingContainer::RecordingContainer;
};
class Second : public RecordingContainer {
    using RecordingContainer::RecordingContainer;
};

TEST(Database, LoadsEveryContainerBeforeInitialisingAnyAndSurvivesAFailure)
{
    Steps steps;
    auto first = std::make_shared<First>("first", steps, true);
    auto second = std::make_shared<Second>("second", steps);
    Data::Database database({{typeid(First), first}, {typeid(Second), second}});
    // Has to exist before Load so that the failure message lands in it.
    Engine::ConsoleCapture console;
    database.Load();

    // Both loads come before either initialise, and the container that failed is still
    // initialised.
    EXPECT_EQ(steps, (Steps{"load first", "load second", "initialise first", "initialise second"}));
    EXPECT_EQ(first->Count(), 1);
    EXPECT_EQ(second->Count(), 2);
    ASSERT_EQ(console.Texts().size(), 1u);
    EXPECT_NE(console.Texts()[0].find("damaged first"), std::string::npos) << console.Texts()[0];

    EXPECT_EQ(database.GetData<Second>(), second.get());
    // Lookup goes by the exact registered type, so the shared base class finds nothing.
    EXPECT_EQ(database.GetData<RecordingContainer>(), nullptr);
    // Registers a First under Second's type: the lookup finds an entry, but its cast must throw
    // rather than hand back the wrong type.
    Data::Database mislabelled({{typeid(Second), first}});
    EXPECT_THROW(mislabelled.GetData<Second>(), std::bad_cast);
}

TEST(Database, TypedContainersCheckTheirBounds)
{
    Steps steps;
    Second table("table", steps);
    // No row has been loaded yet, so there is nothing to draw from.
    EXPECT_THROW(table.GetRandom(), std::out_of_range);
    table.Load();
    // The rows are 1 and 2, so index 1 holds the value 2 and index 2 is already one past the end.
    EXPECT_EQ(table[1], 2);
    EXPECT_THROW(table[2], std::out_of_range);
    EXPECT_THROW(table[-1], std::out_of_range);
    // A fixed seed makes the 20 draws the same on every run.
    Engine::Random::Seed(7);
    for (int i = 0; i < 20; ++i) {
        const int row = table.GetRandom();
        EXPECT_TRUE(row == 1 || row == 2);
    }

    enum class Slot { A, B, C };
    struct Slots : Data::EnumTypedDatabaseContainer<std::string, Slot, 3> {
        void Load() override { Data()[1] = std::make_shared<std::string>("b"); }
    } slots;
    // The size comes from the template argument, so it is 3 even before Load. Slots that Load
    // leaves alone stay null.
    EXPECT_EQ(slots.Count(), 3);
    slots.Load();
    EXPECT_EQ(slots[Slot::A], nullptr);
    EXPECT_EQ(*slots[Slot::B], "b");
    // A, B and C are 0, 1 and 2, so 3 is the first value outside.
    EXPECT_THROW(slots[static_cast<Slot>(3)], std::out_of_range);
}

} // namespace
