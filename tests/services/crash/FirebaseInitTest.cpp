/*
 * Checks that crash reports carry the signed-in user's details as keys, and from when on.
 * FirebaseInit runs an initialisation check over several frames and then follows the backend: if
 * that is already initialised, the current user's keys are set at once, otherwise when
 * CorvaneManager raises Initialised. Later login changes update the keys, and destroying the
 * component uninstalls the reporter. CrashReporter and the initialisation check are static and
 * carry over between tests.
 */
#include "backend/login/User.h"
#include "backend/login/UserService.h"
#include "backend/transport/CorvaneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneBatch.h"
#include "services/crashreports/CrashReporter.h"
#include "services/crashreports/FirebaseInit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace Quendle::CrashReports {
namespace {

using Corvane::CorvaneManager;
using Corvane::User;
using Corvane::UserService;

// With a login the user gets an auth service and a device id built from the number, such as
// "device-42"; without one those stay at their defaults. The session id is a marker that the tests
// search for among the keys.
std::shared_ptr<User> MakeUser(std::int64_t id, std::string alias, bool withLogin)
{
    auto user = withLogin ? std::make_shared<User>("guid", "device-" + std::to_string(id), "tok") : std::make_shared<User>();
    user->CorvaneID = id;
    user->Alias = std::move(alias);
    user->Name = "Name" + std::to_string(id);
    user->SessionID = "secret-session";
    return user;
}

class FirebaseInitTest : public ::testing::Test {
protected:
    FirebaseInitTest()
    {
        CrashReporter::SetFolder(m_folder);
        Engine::GameObject& node = Engine::GameObject::Create("Corvane");
        manager = &node.AddComponent<CorvaneManager>();
        // Turned off before the first Step, so the manager does not try to connect during the
        // test.
        manager->m_connectAutomatically = false;
        // The service may or may not be registered by now; a second one is not added if it is.
        users = manager->GetService<UserService>();
        if (!users) {
            users = std::make_shared<UserService>();
            manager->AddService(users);
        }
    }
    ~FirebaseInitTest() override
    {
        // The check is static, so a function left here would make the next test start as already
        // initialised.
        FirebaseInit::SetInitialisationCheck(nullptr);
        std::filesystem::remove_all(m_folder);
    }

    FirebaseInit& StartAndWaitForTheCheck()
    {
        FirebaseInit& init = Engine::GameObject::Create("Crash").AddComponent<FirebaseInit>();
        // At most 400 turns: 8 seconds of game time and at least 2 seconds of real time, so a
        // check that depends on either clock can finish.
        for (int i = 0; i < 400 && !init.HasCheckCompleted(); ++i) {
            m_clock->Advance(0.02);
            m_runtime.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(init.HasCheckCompleted());
        return init;
    }

    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("zindle-firebase-" + std::to_string(::getpid()));
    // Declared before the runtime, which is built from it. Both exist before the constructor body
    // creates its first object.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    CorvaneManager* manager = nullptr;
    std::shared_ptr<UserService> users;
};

TEST_F(FirebaseInitTest, AnAlreadyInitialisedBackendSetsTheKeysAtOnceAndFollowsLoginChanges)
{
    FirebaseInit::SetInitialisationCheck([] { return true; });
    // The user is in place before the component starts, so the keys must come from the current
    // user and not from a login event.
    users->SetCurrentUserReference(MakeUser(42, "Ada", true));
    FirebaseInit& init = StartAndWaitForTheCheck();
    EXPECT_TRUE(init.m_fireBaseSuccess);
    EXPECT_TRUE(CrashReporter::IsInstalled());

    // A reference, not a copy: the checks after the login change read the updated values through
    // it.
    const auto& keys = CrashReporter::CustomKeys();
    EXPECT_EQ(CrashReporter::UserId(), "42");
    EXPECT_EQ(keys.at("corvane_id"), "42");
    EXPECT_EQ(keys.at("user_alias"), "Ada");
    EXPECT_EQ(keys.at("user_name"), "Name42");
    EXPECT_EQ(keys.at("is_authenticated"), "True");
    EXPECT_EQ(keys.at("is_anonymous"), "True");
    EXPECT_EQ(keys.at("corvane_auth_id"), "device-42");
    EXPECT_EQ(keys.at("corvane_auth_service"), "guid");
    for (const auto& [key, value] : keys)
        EXPECT_NE(value, "secret-session") << key << ": the session id is never a key";

    users->Logout(); // the keys stay
    EXPECT_EQ(CrashReporter::UserId(), "42");
    auto plain = MakeUser(7, "Bo", false);
    plain->SessionID.clear();
    // The new user is set first and the event raised by hand afterwards, so the service and the
    // event agree on who is signed in.
    users->SetCurrentUserReference(plain);
    users->LoginChanged.Raise(plain); // no primary login: the earlier login keys stay
    EXPECT_EQ(keys.at("corvane_id"), "7");
    EXPECT_EQ(keys.at("is_authenticated"), "False");
    // The device id still belongs to user 42 although corvane_id is now 7, because a user without
    // a login does not overwrite it.
    EXPECT_EQ(keys.at("corvane_auth_id"), "device-42");

    Engine::DestroyImmediate(init.gameObject());
    EXPECT_FALSE(CrashReporter::IsInstalled());
    EXPECT_TRUE(CrashReporter::PendingReports().empty()) << "a clean end leaves no report";
}

TEST_F(FirebaseInitTest, ABackendNotYetInitialisedIsFollowedOnceItRaisesInitialised)
{
    FirebaseInit& init = StartAndWaitForTheCheck();
    // Static state from an earlier test may still hold a user id, so the check compares with the
    // value found here instead of an empty one.
    const std::string before = CrashReporter::UserId();
    users->SetCurrentUserReference(MakeUser(99, "Cy", true));
    EXPECT_EQ(CrashReporter::UserId(), before) << "nothing before the backend is initialised";
    manager->Initialised.Raise(*manager);
    EXPECT_EQ(CrashReporter::UserId(), "99");
    EXPECT_EQ(CrashReporter::CustomKeys().at("user_alias"), "Cy");
    Engine::DestroyImmediate(init.gameObject());
}

} // namespace
} // namespace Quendle::CrashReports
