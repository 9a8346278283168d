/*
 * Drives ObjectPoolManager through spawning, despawning, scopes and profiles, and checks by
 * pointer, parent, handle and console text where instances end up. Generic instances find their
 * way back by their name, while Poolables carry a source id and a scope id of their own. Scope -1
 * is there from the start, and the others must be pushed before anything can spawn into them.
 * Delayed despawns wait until Frame() steps the runtime, so those tests set up their entries first
 * and then move the clock. The last test needs no scene and checks how hexadecimal names are read
 * back.
 */
#include "PoolTestSupport.h"

#include "core/pools/ObjectPoolScope.h"
#include "core/pools/ObjectPoolScopeHandler.h"
#include "core/pools/ObjectPoolPrewarmerProfile.h"
#include "engine/core/Handle.h"
#include "engine/core/Time.h"

#include <cstdint>
#include <limits>

namespace Quendle::Core::PoolTests {
namespace {

// Adds two sources to the base scene, a plain object with a child and a Poolable row. The base
// constructor runs first, so the manager already exists when they are made.
class ObjectPoolManagerTest : public PoolTest {
protected:
    ObjectPoolManagerTest()
    {
        m_source = &Engine::GameObject::Create("Source");
        // Seven differs from the field's default of 0, so a copy that lost its authored values
        // would show.
        m_source->AddComponent<Marker>().m_value = 7;
        Engine::GameObject::Create("Child", m_source);
        // An uneven scale lets a test tell the template's values from those an instance was given
        // later.
        m_source->transform().localScale = {2.0f, 2.0f, 1.0f};
        m_rowObject = &Engine::GameObject::Create("RowSource");
        m_row = &m_rowObject->AddComponent<Row>();
        m_row->m_label = "row";
    }

    Engine::GameObject* m_source = nullptr;
    Engine::GameObject* m_rowObject = nullptr;
    Row* m_row = nullptr;
};

TEST_F(ObjectPoolManagerTest, SpawnsCopiesAndReusesTheLastDespawned)
{
    Engine::GameObject* first = m_manager->SpawnGeneric(*m_source, Engine::Vector3{1, 2, 0}, 0.0f);
    // The last argument asks for an instance that stays inactive, so its user can set it up first.
    Engine::GameObject* second = m_manager->SpawnGeneric(*m_source, nullptr, false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Making an inactive copy must not leave the source itself switched off.
    EXPECT_TRUE(m_source->activeSelf());
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    // The copy carries the source's name as a pool key, its children and its authored fields.
    EXPECT_EQ(first->name(), ObjectPoolScope::GetPoolName(*m_source));
    EXPECT_EQ(first->ChildCount(), 1u);
    ASSERT_NE(first->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(first->GetComponent<Marker>()->m_value, 7);
    EXPECT_EQ(first->transform().localPosition, (Engine::Vector3{1, 2, 0}));
    // The hidden template sits under the manager, inactive.
    const ObjectPoolScope::PooledSet* set = m_manager->GetPoolScope(-1)->FindSet(m_source->GetInstanceID());
    // Sets are keyed by the instance id of the source, not by that of a copy.
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->Template->IsDestroyed());
    // The template is held as a plain Object, hence the cast. Indexing the parent pointer with 0
    // yields the parent itself, so this compares parent and manager object.
    EXPECT_EQ(&static_cast<Engine::GameObject*>(set->Template.Get())->parent()[0], m_managerObject);

    m_manager->DespawnGeneric(*first);
    // This one was never activated, yet it is pooled like the first.
    m_manager->DespawnGeneric(*second);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->parent(), m_managerObject);
    // Idle instances come back last in, first out: first went in before second, so second is
    // handed out now and first after it.
    EXPECT_EQ(m_manager->SpawnGeneric(*m_source, nullptr), second);
    EXPECT_EQ(m_manager->SpawnGeneric(*m_source, nullptr), first);
}

TEST_F(ObjectPoolManagerTest, ReusedInstancesArePlacedByForm)
{
    Engine::GameObject& parent = Engine::GameObject::Create("Parent");
    Engine::GameObject* instance = m_manager->SpawnGeneric(*m_source, &parent);
    ASSERT_NE(instance, nullptr);
    // Five differs from the template's 2, 2, 1, so the two spawns below show whose scale wins.
    instance->transform().localScale = {5.0f, 5.0f, 5.0f};
    m_manager->DespawnGeneric(*instance);
    // A position spawn keeps the scale the instance had.
    ASSERT_EQ(m_manager->SpawnGeneric(*m_source, Engine::Vector3{3, 4, 0}, 90.0f), instance);
    // A pooled instance sits under the manager, so a spawn at a position has to detach it again.
    EXPECT_TRUE(instance->IsRoot());
    EXPECT_EQ(instance->transform().localScale, (Engine::Vector3{5.0f, 5.0f, 5.0f}));
    EXPECT_EQ(instance->transform().localRotation, 90.0f);
    m_manager->DespawnGeneric(*instance);
    // A parent spawn takes the template's local values.
    ASSERT_EQ(m_manager->SpawnGeneric(*m_source, &parent), instance);
    EXPECT_EQ(instance->parent(), &parent);
    // The 5, 5, 5 from the earlier use is gone, because this form resets the instance to 2, 2, 1.
    EXPECT_EQ(instance->transform().localScale, (Engine::Vector3{2.0f, 2.0f, 1.0f}));
}

TEST_F(ObjectPoolManagerTest, PoolablesHearOfSpawnsAndDespawns)
{
    // SpawnPoolable takes no scope argument. It reads the scope from the source, so this has to be
    // set before the spawn.
    m_row->SetPoolScopeID(-1);
    Row* row = m_manager->SpawnPoolable(*m_row, nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_label, "row");
    EXPECT_EQ(row->SourceInstanceID(), m_row->GetInstanceID());
    EXPECT_EQ(row->spawns, 1);
    // The spawn hook runs before the instance is activated, so a row can prepare itself while
    // still hidden. The flag starts as true, so false also proves that the hook ran.
    EXPECT_FALSE(row->activeAtSpawn);
    EXPECT_TRUE(row->gameObject().activeSelf());
    // Renaming does not matter for a Poolable: it is found by its source id.
    row->gameObject().SetName("renamed");
    m_manager->DespawnPoolable(*row);
    EXPECT_EQ(row->despawns, 1);
    // On the way back the order is reversed: the instance is already inactive when its hook runs.
    EXPECT_FALSE(row->activeAtDespawn);
    EXPECT_EQ(m_manager->SpawnPoolable(*m_row, nullptr), row);
    EXPECT_EQ(row->spawns, 2);

    // A Poolable's own scope decides where it goes.
    m_row->SetPoolScopeID(9);
    // A scope that was not pushed gives null and a log line. It is not opened on demand.
    EXPECT_EQ(m_manager->SpawnPoolable(*m_row, nullptr), nullptr);
    EXPECT_TRUE(Logged("Unable to spawn into scope 9! It is not active!"));
    m_manager->PushScope(9);
    Row* scoped = m_manager->SpawnPoolable(*m_row, nullptr);
    ASSERT_NE(scoped, nullptr);
    // The copy takes over the scope id of its source, which is how the despawn below finds scope 9
    // without being told.
    EXPECT_EQ(scoped->PoolScopeID(), 9);
    m_manager->DespawnPoolable(*scoped);
    EXPECT_EQ(m_manager->GetPoolScope(9)->FindSet(m_row->GetInstanceID())->IdleCount(), 1u);
}

TEST_F(ObjectPoolManagerTest, StrayAndRepeatedDespawns)
{
    Engine::GameObject* renamed = m_manager->SpawnGeneric(*m_source, nullptr);
    // A generic instance has only its name to lead back to its pool, so a renamed one cannot be
    // returned and is destroyed instead.
    renamed->SetName("Renamed");
    // The handle turns false once the object is destroyed. A raw pointer could not show that.
    const Engine::Handle<Engine::GameObject> renamedHandle(renamed);
    m_manager->DespawnGeneric(*renamed);
    EXPECT_FALSE(renamedHandle);
    EXPECT_TRUE(Logged("Attempting to return non registered object to pool. Did you forget to spawn from ObjectPool?"));

    // The name consists of digits that read as hexadecimal 74565, so this covers a well-formed
    // name that belongs to no pool, besides the unreadable one above.
    Engine::GameObject& stranger = Engine::GameObject::Create("12345");
    const Engine::Handle<Engine::GameObject> strangerHandle(stranger);
    m_manager->DespawnGeneric(stranger);
    EXPECT_FALSE(strangerHandle);

    // Despawning twice would hand one instance to two users: the second is refused.
    Engine::GameObject* instance = m_manager->SpawnGeneric(*m_source, nullptr);
    m_manager->DespawnGeneric(*instance);
    m_manager->DespawnGeneric(*instance);
    EXPECT_TRUE(Logged("is already in the pool"));
    EXPECT_EQ(m_manager->SpawnGeneric(*m_source, nullptr), instance);
    // The refused despawn added no second entry, so the pool is empty here and a different
    // instance must be made.
    EXPECT_NE(m_manager->SpawnGeneric(*m_source, nullptr), instance);

    Engine::GameObject* lost = m_manager->SpawnGeneric(*m_source, nullptr);
    const Engine::Handle<Engine::GameObject> lostHandle(lost);
    // Scope 42 was not pushed. With no pool to go to, the instance is destroyed rather than left
    // active in the scene.
    m_manager->DespawnGeneric(*lost, 42);
    EXPECT_FALSE(lostHandle);
    EXPECT_TRUE(Logged("Despawning to invalid scope 42! Destroying instance instead."));
}

TEST_F(ObjectPoolManagerTest, DelayedDespawnsFollowTheirClocks)
{
    Engine::GameObject* now = m_manager->SpawnGeneric(*m_source, nullptr);
    Engine::GameObject* real = m_manager->SpawnGeneric(*m_source, nullptr);
    Engine::GameObject* game = m_manager->SpawnGeneric(*m_source, nullptr);
    Row* row = m_manager->SpawnPoolable(*m_row, nullptr);
    // The manager component is enabled only while delayed despawns wait, so an idle pool costs no
    // update.
    EXPECT_FALSE(m_manager->enabled());
    m_manager->DespawnGenericDelayed(*now, 0.0f);
    // The true selects real time, while the default follows the scaled game clock.
    m_manager->DespawnGenericDelayed(*real, 0.5f, true);
    m_manager->DespawnGenericDelayed(*game, 0.5f);
    m_manager->DespawnPoolableDelayed(*row, 0.5f, true);
    // An instance can wait only once, so this second request is logged and refused.
    m_manager->DespawnGenericDelayed(*game, 0.1f);
    EXPECT_TRUE(Logged("is already being despawned"));
    EXPECT_TRUE(m_manager->enabled());
    // The count is of scopes with waiting entries, not of entries: the four instances share one
    // scope.
    EXPECT_EQ(m_manager->PendingDelayedDespawnScopeCount(), 1u);

    Engine::Time::SetTimeScale(0.0f);
    // A frame of zero length is enough for the entry with no delay, but not for those with 0.5
    // seconds.
    Frame(0.0);
    EXPECT_FALSE(now->activeSelf());
    EXPECT_TRUE(real->activeSelf());
    Frame(1.0);
    // Real time went on while the game clock stood still: both real-time entries fell due together.
    EXPECT_FALSE(real->activeSelf());
    EXPECT_EQ(row->despawns, 1);
    EXPECT_TRUE(game->activeSelf());
    // The game clock has gained nothing so far. From here one more second takes it past the 0.5
    // that the last entry needs.
    Engine::Time::SetTimeScale(1.0f);
    Frame(1.0);
    EXPECT_FALSE(game->activeSelf());
    EXPECT_EQ(game->parent(), m_managerObject);
    // With the last entry gone the manager switches itself off again.
    EXPECT_FALSE(m_manager->enabled());
    EXPECT_EQ(m_manager->PendingDelayedDespawnScopeCount(), 0u);

    // Despawning at once cancels a waiting delayed despawn.
    Engine::GameObject* again = m_manager->SpawnGeneric(*m_source, nullptr);
    m_manager->DespawnGenericDelayed(*again, 0.5f);
    // An entry left waiting would later pull the instance away from whoever had spawned it next.
    m_manager->DespawnGeneric(*again);
    EXPECT_EQ(m_manager->GetPoolScope(-1)->DelayedDespawnCount(), 0u);
    Frame(1.0);
    EXPECT_FALSE(m_manager->enabled());
    EXPECT_EQ(m_manager->SpawnGeneric(*m_source, nullptr), again);

    // To a missing scope the instance is destroyed at once.
    const Engine::Handle<Engine::GameObject> lost(again);
    // The five seconds are dropped as well: the handle is already false before another frame runs.
    m_manager->DespawnGenericDelayed(*again, 5.0f, false, 77);
    EXPECT_FALSE(lost);
    EXPECT_TRUE(Logged("Delayed despawning to invalid scope 77! Destroying instance instead. Ignoring delay!"));
}

TEST_F(ObjectPoolManagerTest, TwoPendingScopesBothTickWhenTheFirstEmpties)
{
    m_manager->PushScope(1);
    m_manager->PushScope(2);
    Engine::GameObject* a = m_manager->SpawnGeneric(*m_source, nullptr, true, 1);
    Engine::GameObject* b = m_manager->SpawnGeneric(*m_source, nullptr, true, 2);
    Engine::GameObject* destroyedElsewhere = m_manager->SpawnGeneric(*m_source, nullptr, true, 2);
    m_manager->DespawnGenericDelayed(*a, 0.0f, false, 1);
    m_manager->DespawnGenericDelayed(*b, 0.0f, false, 2);
    m_manager->DespawnGenericDelayed(*destroyedElsewhere, 0.0f, false, 2);
    // Destroyed while its entry still waits in scope 2. The tick has to drop that entry without
    // pooling a dead object.
    Engine::Destroy(*destroyedElsewhere);
    // Scope 1 empties during this step and leaves the pending list. Scope 2 must still get its
    // turn in the same step.
    Frame();
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    // Only b came back. The destroyed instance would have made it 2.
    EXPECT_EQ(m_manager->GetPoolScope(2)->FindSet(m_source->GetInstanceID())->IdleCount(), 1u);
    EXPECT_EQ(m_manager->PendingDelayedDespawnScopeCount(), 0u);
    EXPECT_FALSE(m_manager->enabled());
}

TEST_F(ObjectPoolManagerTest, ScopesLiveFromFirstPushToLastPop)
{
    m_manager->PushScope(5);
    // A second push of an open scope only raises its counter to 2, so two pops are needed to end
    // it.
    m_manager->PushScope(5);
    // The three instances stand for the states one can be in when its scope ends: idle in the
    // pool, waiting for a delayed despawn, and out with a user.
    Engine::GameObject* idle = m_manager->SpawnGeneric(*m_source, nullptr, true, 5);
    Engine::GameObject* waiting = m_manager->SpawnGeneric(*m_source, nullptr, true, 5);
    Engine::GameObject* out = m_manager->SpawnGeneric(*m_source, nullptr, true, 5);
    m_manager->DespawnGeneric(*idle, 5);
    m_manager->DespawnGenericDelayed(*waiting, 10.0f, false, 5);
    // The handle is copied out now because the set holding it disappears with the scope.
    const Engine::Handle<Engine::Object> templ = m_manager->GetPoolScope(5)->FindSet(m_source->GetInstanceID())->Template;
    const Engine::Handle<Engine::GameObject> idleHandle(idle), waitingHandle(waiting), outHandle(out);

    m_manager->PopScope(5);
    ASSERT_NE(m_manager->GetPoolScope(5), nullptr);
    EXPECT_EQ(m_manager->GetPoolScope(5)->ScopeCounter(), 1);
    m_manager->PopScope(5);
    EXPECT_EQ(m_manager->GetPoolScope(5), nullptr);
    EXPECT_FALSE(idleHandle);
    EXPECT_FALSE(waitingHandle);
    EXPECT_FALSE(templ);
    // An instance that is out belongs to its user, so the end of its scope leaves it alive, unlike
    // the idle and waiting ones.
    EXPECT_TRUE(outHandle);
    EXPECT_EQ(m_manager->PendingDelayedDespawnScopeCount(), 0u);
    // One pop too many is logged and changes nothing.
    m_manager->PopScope(5);
    EXPECT_TRUE(Logged("Unable to pop GameObjectPool scope 5! It is not active!"));

    // The generic scope ends with one pop, like any other.
    m_manager->PopScope(-1);
    EXPECT_EQ(m_manager->SpawnGeneric(*m_source, nullptr), nullptr);
    EXPECT_TRUE(Logged("Unable to spawn into scope -1! It is not active!"));
    m_manager->PushScope(-1);
    EXPECT_NE(m_manager->SpawnGeneric(*m_source, nullptr), nullptr);
}

TEST_F(ObjectPoolManagerTest, ProfilesServeOneScopeAtATime)
{
    auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("Rows");
    auto other = std::make_shared<ObjectPoolPrewarmerProfile>("Other");
    m_manager->PushScope(3, profile);
    EXPECT_EQ(profile->ActiveScopeID, 3);
    // The profile is refused but the push still counts, which is why scope 3 is popped twice
    // below.
    m_manager->PushScope(3, other);
    EXPECT_TRUE(Logged("Another prewarmer profile (Rows) is already assigned for scope '3'. Ignoring profile (Other)."));
    EXPECT_EQ(m_manager->GetPoolScope(3)->PrewarmerProfile(), profile);
    // Scope 4 opens all the same, just without a profile, because this one still serves scope 3.
    m_manager->PushScope(4, profile);
    EXPECT_TRUE(Logged("Prewarmer profile (Rows) is already assigned for scope '4'. Ignoring profile!"));
    EXPECT_EQ(m_manager->GetPoolScope(4)->PrewarmerProfile(), nullptr);
    m_manager->PopScope(3);
    m_manager->PopScope(3);
    // The last pop releases the profile, so another scope could take it.
    EXPECT_EQ(profile->ActiveScopeID, ObjectPoolScope::InvalidScopeID);
}

TEST_F(ObjectPoolManagerTest, HandlersHoldTheirScopeWhileEnabled)
{
    Engine::GameObject& holder = Engine::GameObject::Create("Holder");
    auto& handler = holder.AddComponent<ObjectPoolScopeHandler>();
    EXPECT_NE(m_manager->GetPoolScope(-1), nullptr);
    // Adding the handler to an active object enables it at once. Its push joins the one the
    // manager made, 1 + 1 = 2.
    EXPECT_EQ(m_manager->GetPoolScope(-1)->ScopeCounter(), 2);
    handler.SetEnabled(false);
    EXPECT_EQ(m_manager->GetPoolScope(-1)->ScopeCounter(), 1);
    // The id is changed while the handler is off, so the pop above and the push below each match
    // their own scope.
    handler.SetScopeID(8);
    handler.SetEnabled(true);
    EXPECT_NE(m_manager->GetPoolScope(8), nullptr);
    // Deactivating the object disables the handler too, and as its push was the only one, scope 8
    // ends.
    holder.SetActive(false);
    EXPECT_EQ(m_manager->GetPoolScope(8), nullptr);
}

TEST(ObjectPoolScopeNameTest, HexNamesReadBack)
{
    // Negative ids are written as their unsigned 32-bit pattern, so -255 becomes FFFFFF01 and has
    // to read back as -255.
    for (const std::int32_t id : {0, 1, 255, 4096, 123456789, std::numeric_limits<std::int32_t>::max(), -1, -2, -255,
                                  std::numeric_limits<std::int32_t>::min()})
        EXPECT_EQ(ObjectPoolScope::HexToIntParseFast(
                      StringUtils::Format("{0:X}", static_cast<std::uint32_t>(id))),
                  id)
            << id;
    // Reading stops at the first character that is not a digit or a capital A to F: FFa gives 255,
    // ff gives 0 and 1G2 gives 1. With nine digits the leading one is shifted out of the 32 bits,
    // so 100000001 gives 1.
    const std::pair<const char*, int> cases[] = {{"", 0}, {"FF", 255}, {"FFa", 255}, {"ff", 0}, {"FFFFFFFF", -1},
                                                 {"80000000", std::numeric_limits<std::int32_t>::min()}, {"1G2", 1},
                                                 {"100000001", 1}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ObjectPoolScope::HexToIntParseFast(text), value) << text;
    // Pins the written form itself, since a round trip alone would not notice a different
    // spelling.
    EXPECT_EQ(StringUtils::Format("{0:X}", static_cast<std::uint32_t>(-1)), "FFFFFFFF");
}

} // namespace
} // namespace Quendle::Core::PoolTests
