/*
 * Checks that the initializer component registers its configured log categories ahead of services
 * that declare the same names in code, and that it registers nothing when it has no settings. Both
 * tests run it on a game object in a live runtime and judge the order by the consecutive ids the
 * log registry hands out. Category names last beyond a single test, so these are used nowhere else
 * here.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/logging/AutoConsoleLogInitializer.h"
#include "core/logging/ConsoleLog.h"
#include "core/logging/ConsoleLogger.h"
#include "core/logging/Log.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneBatch.h"

namespace Quendle::Core::Logging {
namespace {

// Declares its category in code when created, as the single-instance services do.
class DeclaringService : public Engine::Component {
    ENGINE_COMPONENT(DeclaringService, "Tests.DeclaringService")

public:
    // Static, because AddComponent is given no arguments for it: the test sets the name beforehand
    // and reads the id afterwards.
    static inline std::string s_name;
    static inline int s_category = 0;

protected:
    void Awake() override { s_category = ConsoleLog::CreateCategory(s_name); }
};

TEST(AutoConsoleLogInitializerTest, RegistersEntriesInOrderBeforeServicesDeclareTheirs)
{
    const std::string first = "InitializerFirst";
    const std::string second = "InitializerSecond";
    auto settings = std::make_shared<const LogConfigCollectionSO>(std::vector<ConsoleLogConfig>{
        ConsoleLogConfig(first, false, LogLevel::All, false),
        ConsoleLogConfig(second, true, LogLevel::Error, false),
    });
    // The service declares the second entry's name; created later, it finds it registered.
    DeclaringService::s_name = second;

    Engine::Runtime runtime;
    Engine::ConsoleCapture console;
    {
        Engine::SceneBatch batch;
        Engine::GameObject& object = Engine::GameObject::Create("Boot");
        // The service is added before the initializer on purpose, so the order of the calls cannot
        // explain the result.
        object.AddComponent<DeclaringService>();
        object.AddComponent<AutoConsoleLogInitializer>(settings);
    }
    const int firstId = Log::GetCategoryId(first);
    ASSERT_GT(firstId, 0);
    // Had the service gone first, the second name would have taken the lower id.
    EXPECT_EQ(Log::GetCategoryId(second), firstId + 1);
    EXPECT_EQ(DeclaringService::s_category, firstId + 1);
    // The service's declaration must reuse the configured logger, not add another beside it.
    ASSERT_EQ(Log::Item(firstId + 1).size(), 1u);
    // The second entry accepts errors only, so this must print nothing. The comparison of the
    // console texts below would show an extra line.
    Log::Info(firstId + 1, "refused by the configured levels");

    Log::Verbose(firstId, "configured");
    EXPECT_EQ(console.Texts(), std::vector<std::string>{"[" + first + "] configured"});
}

TEST(AutoConsoleLogInitializerTest, WithoutSettingsRegistersNothing)
{
    Engine::Runtime runtime;
    Engine::GameObject& object = Engine::GameObject::Create("Boot");
    // Two probe names enclose the step: consecutive ids prove that no category was registered
    // between them.
    const int before = Log::CreateCategoryId("InitializerProbeBefore");
    object.AddComponent<AutoConsoleLogInitializer>();
    EXPECT_EQ(Log::CreateCategoryId("InitializerProbeAfter"), before + 1);
    EXPECT_EQ(AutoConsoleLogInitializer::c_executionOrder, -31999);
}

} // namespace
} // namespace Quendle::Core::Logging
