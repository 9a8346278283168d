/*
 * Runs the singleton families against a real engine runtime driven by a virtual clock. Small
 * component types stand for behaviours that are created on demand, managers that may be placed or
 * created, and singletons that must be placed in a scene; Settings covers the plain kind without a
 * component. The tests follow an instance from lookup or creation through scene loads, duplicates
 * and destruction to its replacement. The fixture builds a new runtime for each test, while
 * Settings keeps static state that tests must clear themselves.
 */
#include "core/singletons/SceneSingleton.h"
#include "core/singletons/SimpleSingleton.h"
#include "core/singletons/Singleton.h"
#include "core/singletons/SingletonBehaviour.h"
#include "engine/core/Console.h"
#include "engine/core/SceneBatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace Quendle::Core;

// Passes itself to its base, which can then name the game object "Relay" and keep one instance per
// type.
class Relay : public SingletonBehaviour<Relay> {
    ENGINE_COMPONENT(Relay, "Tests.Relay")
};

class Manager : public Singleton<Manager> {
    ENGINE_COMPONENT(Manager, "Tests.Manager")
};

class PoolManager : public SceneSingleton<PoolManager> {
    ENGINE_COMPONENT(PoolManager, "Tests.PoolManager")
};

// Derives straight from BaseSingleton and declares no flags, so its first Instance call raises the
// missing-flags error.
class Unflagged : public BaseSingleton<Unflagged> {
    ENGINE_COMPONENT(Unflagged, "Tests.Unflagged")
};

// Its own flags win over the family's.
class SceneOnlyManager : public Singleton<SceneOnlyManager> {
    ENGINE_COMPONENT(SceneOnlyManager, "Tests.SceneOnlyManager")

public:
    // A static member of the derived class hides an inherited one of the same name, so lookup
    // through SceneOnlyManager finds None and an absent instance is refused instead of created.
    static constexpr SingletonFlagsAttribute c_singletonFlagsAttribute{CreationFlags::None};
};

class Settings : public SimpleSingleton<Settings> {
public:
    // This text, and not the bare class name, appears in the message about a second construction.
    static constexpr std::string_view c_fullTypeName = "Tests.Settings";
    // Counts across the whole process, so tests compare it with a value read beforehand and not
    // with zero.
    static inline int s_disposed = 0;
    void Dispose() override { ++s_disposed; }
};

class SingletonTest : public ::testing::Test {
protected:
    // Must stay above m_runtime: members are initialised in order of declaration and the runtime
    // is built from this clock. Sharing it also lets a test build another runtime on the same
    // clock.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    std::unique_ptr<Engine::Runtime> m_runtime = std::make_unique<Engine::Runtime>(m_clock);

    void Frame()
    {
        // Time moves first, so that the step which follows sees 0.25 as elapsed.
        m_clock->Advance(0.25);
        m_runtime->Step();
    }
};

TEST_F(SingletonTest, BehaviourIsCreatedOnDemandNamedAfterItsTypeAndKept)
{
    EXPECT_EQ(Relay::c_executionOrder, -31998);
    Relay* relay = Relay::Instance();
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(Relay::Instance(), relay);
    EXPECT_EQ(relay->gameObject().name(), "Relay");
    EXPECT_TRUE(relay->gameObject().IsPersistent());
    EXPECT_EQ(Engine::GameObject::FindObjectByName("Relay"), &relay->gameObject());

    // An empty scene replaces the current one, which the persistent object must survive.
    m_runtime->LoadScene([] {});
    Frame();
    EXPECT_EQ(Relay::Instance(), relay);
}

// Covers a lookup made while the scene is still being put together: Instance must return the
// placed component instead of creating a second one, and the later creation step must accept it as
// already registered.
TEST_F(SingletonTest, PlacedInstanceIsAdoptedBeforeItsCreationStep)
{
    Engine::ConsoleCapture console;
    Manager* placed = nullptr;
    {
        // Holds back the creation step of the components until the scope closes, which is why the
        // object is not yet persistent inside it.
        Engine::SceneBatch batch;
        Engine::GameObject& parent = Engine::GameObject::Create("Managers");
        placed = &Engine::GameObject::Create("GameManager", &parent).AddComponent<Manager>();
        EXPECT_EQ(Manager::Instance(), placed);
        EXPECT_FALSE(placed->gameObject().IsPersistent());
    }
    // An empty console shows that the creation step did not take the adopted instance for a
    // duplicate.
    EXPECT_THAT(console.Texts(), IsEmpty());
    EXPECT_EQ(Manager::Instance(), placed);
    // The object was placed under "Managers", so being a root now means it was detached on its way
    // to becoming persistent.
    EXPECT_TRUE(placed->gameObject().IsRoot());
    EXPECT_TRUE(placed->gameObject().IsPersistent());
}

TEST_F(SingletonTest, AbsentManagerIsCreated)
{
    Manager* manager = Manager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject().name(), "Manager");
}

TEST_F(SingletonTest, SceneSingletonLivesWithItsScene)
{
    PoolManager& placed = Engine::GameObject::Create("Pools").AddComponent<PoolManager>();
    EXPECT_EQ(PoolManager::Instance(), &placed);
    EXPECT_FALSE(placed.gameObject().IsPersistent());
    // No frame is stepped afterwards: the instance must be gone as soon as the load returns.
    m_runtime->LoadScene([] {});
    EXPECT_FALSE(PoolManager::Exists());
}

// Compares whole messages, so a change to their wording, even to the trailing blank after the
// colon, fails here.
TEST_F(SingletonTest, EachMisuseRaisesItsOwnText)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        std::string message;
    };
    const Case cases[] = {
        {"missing flags", [] { Unflagged::Instance(); },
         "Creating Singleton: Unflagged. Singleton is missing SingletonFlagsAttribute!"},
        {"two in the scene",
         [] {
             // Within the batch neither Manager has run its creation step, so the Instance call is
             // the one that meets both. Outside a batch the second would already be rejected as it
             // was added.
             Engine::SceneBatch batch;
             Engine::GameObject::Create("first").AddComponent<Manager>();
             Engine::GameObject::Create("second").AddComponent<Manager>();
             Manager::Instance();
         },
         "Multiple instances of Manager attached to first, second objects: "},
        {"scene-only, absent", [] { PoolManager::Instance(); },
         "Creating Singleton: PoolManager these should be instantiated in the scene not at runtime"},
        {"scene-only, placed but not yet created",
         [] {
             Engine::SceneBatch batch;
             Engine::GameObject::Create("Pools").AddComponent<PoolManager>();
             PoolManager::Instance();
         },
         "Creating Singleton: PoolManager these should be instantiated in the scene not at runtime"},
        {"own flags override the family's", [] { SceneOnlyManager::Instance(); },
         "Creating Singleton: SceneOnlyManager these should be instantiated in the scene not at runtime"},
        {"second manual construction",
         [] {
             // Registers the instance first, so that the constructor of the local object is what
             // throws.
             Settings::Instance();
             Settings second;
         },
         "Singleton Tests.Settings already exist! Are you trying to instantiate it manually?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared on its own line because a plain assignment would construct the new runtime while
        // the old one still existed.
        m_runtime = nullptr;
        m_runtime = std::make_unique<Engine::Runtime>(m_clock);
        try {
            c.act();
            // Reached only when the action returns normally, which would otherwise count as a
            // pass.
            ADD_FAILURE() << "no error raised";
        } catch (const std::logic_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // The Settings instance does not belong to the runtime and would outlive this test;
    // SimpleSingletonIsRemadeAfterDestroy expects to start without one.
    Settings::Destroy();
}

TEST_F(SingletonTest, DuplicateCreationIsDestroyedAndReported)
{
    Engine::ConsoleCapture console;
    Manager* registered = Manager::Instance();
    Engine::GameObject& other = Engine::GameObject::Create("dup");
    // The error does not reach this caller. It ends up in the console as an exception of Awake.
    other.AddComponent<Manager>();
    EXPECT_THAT(console.Texts(),
                Contains("Exception in Manager.Awake on 'dup': "
                         "Multiple instances of singleton (type:Manager) detected! Very strange!"));
    // Only the surplus component goes; the object that carried it stays usable.
    EXPECT_EQ(other.GetComponent<Manager>(), nullptr);
    EXPECT_FALSE(other.IsDestroyed());
    Frame();
    EXPECT_EQ(Manager::Instance(), registered);
}

TEST_F(SingletonTest, ExistsNeverCreates)
{
    EXPECT_FALSE(Manager::Exists());
    EXPECT_FALSE(PoolManager::Exists());
    // Also proves that the two Exists calls left no component of any kind behind.
    EXPECT_THAT(Engine::GameObject::FindObjectsOfType<Engine::Component>(true), IsEmpty());
    Manager::Instance();
    EXPECT_TRUE(Manager::Exists());
}

TEST_F(SingletonTest, DestroyedInstanceIsReplacedOnNextUse)
{
    Manager* first = Manager::Instance();
    // A handle is used because a new object may be allocated at the old address, which makes
    // comparing raw pointers unreliable.
    const Engine::Handle<Manager> firstHandle(first);
    Engine::Destroy(first->gameObject());
    // Already false before the frame runs, so an instance marked for destruction no longer counts.
    EXPECT_FALSE(Manager::Exists());
    Frame();
    Manager* second = Manager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(firstHandle);
    EXPECT_TRUE(Engine::Handle<Manager>(second));
    EXPECT_EQ(Engine::GameObject::FindObjectsOfType<Manager>().size(), 1u);
}

TEST_F(SingletonTest, NothingIsMadeWhileNotPlaying)
{
    m_runtime->SetPlaying(false);
    EXPECT_EQ(Relay::Instance(), nullptr);
    EXPECT_THAT(Engine::GameObject::FindObjectsOfType<Relay>(true), IsEmpty());
    // Goes one step further than not playing: with no runtime at all, Instance still returns null
    // and does not raise.
    m_runtime = nullptr;
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(SingletonTest, SimpleSingletonIsRemadeAfterDestroy)
{
    EXPECT_FALSE(Settings::Exists());
    Settings& first = Settings::Instance();
    EXPECT_EQ(&Settings::Instance(), &first);
    const int disposed = Settings::s_disposed;
    Settings::Destroy();
    EXPECT_EQ(Settings::s_disposed, disposed + 1);
    EXPECT_FALSE(Settings::Exists());
    Settings::Instance();
    EXPECT_TRUE(Settings::Exists());
    Settings::Destroy();
    // The repeated Destroy finds nothing, so the counter ends at two more than the start and not
    // three.
    Settings::Destroy();
    EXPECT_EQ(Settings::s_disposed, disposed + 2);
}

} // namespace
