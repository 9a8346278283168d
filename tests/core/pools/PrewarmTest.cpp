/*
 * Tests how a scope fills its pools ahead of use from a profile of sources and counts, either at
 * once or spread over frames. PrewarmPool() supplies a routine, a coroutine on the manager or a
 * scope handler sets it going, and Frame() resumes it. Costly moves the virtual clock during
 * cloning, so the number of copies that fit into a frame can be worked out exactly. The later
 * tests take away the scope or the manager midway, and check the frame clock and the prewarm at
 * manager creation.
 */
#include "PoolTestSupport.h"

#include "core/pools/FrameTime.h"
#include "core/pools/ObjectPoolPrewarmerProfile.h"
#include "core/pools/ObjectPoolScope.h"
#include "core/pools/ObjectPoolScopeHandler.h"
#include "engine/core/Time.h"

#include <optional>

namespace Quendle::Core::PoolTests {
namespace {

// Each copy of it costs `s_cost` seconds of virtual time, so cloning spends the frame.
class Costly final : public Engine::Component {
    ENGINE_COMPONENT(Costly, "Tests.Pool.Costly")

public:
    // Static because the engine makes the copies, and a copy has no way to reach the fixture.
    static inline Engine::VirtualClock* s_clock = nullptr;
    static inline double s_cost = 0.0;
    // The cost is charged to the copy being filled. Without a clock, copying takes no virtual
    // time.
    void CopyFrom(const Costly&)
    {
        if (s_clock != nullptr)
            s_clock->Advance(s_cost);
    }
};

class PrewarmTest : public PoolTest {
protected:
    PrewarmTest()
    {
        Costly::s_clock = m_clock.get();
        // Static values outlive a test, so the cost is reset here and a test that needs one sets
        // it itself.
        Costly::s_cost = 0.0;
        m_rowObject = &Engine::GameObject::Create("RowSource");
        m_row = &m_rowObject->AddComponent<Row>();
        m_rowObject->AddComponent<Costly>();
        // The marker source has no Costly, so cloning it takes no virtual time.
        m_marker = &Engine::GameObject::Create("MarkerSource").AddComponent<Marker>();
        m_plain = &Engine::GameObject::Create("PlainSource");
        m_plain->AddComponent<Costly>();
    }
    // The clock belongs to the base fixture and is borrowed here, so the pointer is cleared before
    // the base lets go of it.
    ~PrewarmTest() override { Costly::s_clock = nullptr; }

    // Gives 0 both for a missing scope and for a source without a set, so a 0 does not prove that
    // the scope exists.
    std::size_t Idle(int scopeID, const Engine::Object& source) const
    {
        const ObjectPoolScope* scope = m_manager->GetPoolScope(scopeID);
        const ObjectPoolScope::PooledSet* set = scope != nullptr ? scope->FindSet(source.GetInstanceID()) : nullptr;
        return set != nullptr ? set->IdleCount() : 0;
    }

    // Starts the scope's prewarm on the manager; returns the handle.
    Engine::CoroutineHandle StartPrewarm(ObjectPoolScope& scope, unsigned int rate)
    {
        // The optional is empty when there is nothing to prewarm. The expectation reports that,
        // and the empty handle below keeps the test from moving out of a missing routine.
        std::optional<Engine::Task> routine = scope.PrewarmPool(rate);
        EXPECT_TRUE(routine.has_value());
        return routine ? m_manager->StartCoroutine(std::move(*routine)) : Engine::CoroutineHandle();
    }

    Engine::GameObject* m_rowObject = nullptr;
    Row* m_row = nullptr;
    Marker* m_marker = nullptr;
    Engine::GameObject* m_plain = nullptr;
};

TEST_F(PrewarmTest, WithoutABudgetEverythingIsClonedAtOnceInListOrder)
{
    auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("All");
    // The lists are filled in the reverse of the order expected below. An entry without a source
    // and one with a count of 0 are mixed in, and neither may produce a log line.
    profile->m_sceneObjectPrewarmData = {{m_plain, 2}, {nullptr, 5}};
    profile->m_componentPrewarmData = {{m_marker, 3}, {m_marker, 0}};
    profile->m_poolablePrewarmData = {{m_row, 4}};
    ObjectPoolScope& scope = m_manager->PushScope(6, profile);
    const Engine::CoroutineHandle running = StartPrewarm(scope, 0);
    // A rate of 0 means no limit, so the routine has finished before StartCoroutine() returns and
    // no frame is needed.
    EXPECT_FALSE(running.IsRunning());
    EXPECT_EQ(scope.PrewarmStatus, ObjectPoolScope::PrewarmState::Prewarmed);
    EXPECT_EQ(Idle(6, *m_row), 4u);
    EXPECT_EQ(Idle(6, *m_marker), 3u);
    EXPECT_EQ(Idle(6, *m_plain), 2u);
    // Poolables first, then components, then plain objects, each finished before the next.
    std::vector<std::string> starts;
    for (const std::string& line : m_console.Texts()) {
        // Cutting at the last opening bracket drops the category and time in front and leaves the
        // part with the source's name.
        if (line.find("Prewarming") != std::string::npos)
            starts.push_back(line.substr(line.rfind('[')));
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"[RowSource] Prewarming... Count: 4", "[RowSource] Prewarming Complete: 4",
                                                "[MarkerSource] Prewarming... Count: 3", "[MarkerSource] Prewarming Complete: 3",
                                                "[PlainSource] Prewarming... Count: 2", "[PlainSource] Prewarming Complete: 2"}));
    // Prewarmed instances are idle, inactive and unspawned; a spawn takes one of them.
    EXPECT_EQ(m_row->spawns, 0);
    // The idle rows are in scope 6, and a Poolable is spawned from the scope its source names.
    m_row->SetPoolScopeID(6);
    Row* spawned = m_manager->SpawnPoolable(*m_row, nullptr);
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->spawns, 1);
    EXPECT_EQ(spawned->SourceInstanceID(), m_row->GetInstanceID());
    EXPECT_EQ(Idle(6, *m_row), 3u);

    // A scope prewarms once; a scope without a profile never.
    EXPECT_FALSE(scope.PrewarmPool(0).has_value());
    EXPECT_FALSE(m_manager->PushScope(7).PrewarmPool(0).has_value());
}

TEST_F(PrewarmTest, ABudgetSpreadsCloningOverFrames)
{
    // One millisecond a clone against a budget of 1000 / 250 = 4 makes the count per frame easy to
    // follow.
    Costly::s_cost = 0.001;
    auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("Rows");
    profile->m_poolablePrewarmData = {{m_row, 10}};
    ObjectPoolScope& scope = m_manager->PushScope(1, profile);
    // 250 fps: 4 ms a frame. No capture was open, so the clock is not ready this frame.
    const Engine::CoroutineHandle running = StartPrewarm(scope, 250);
    EXPECT_TRUE(running.IsRunning());
    EXPECT_EQ(Idle(1, *m_row), 0u);
    // Starting a budgeted prewarm brings the frame clock into being.
    ASSERT_TRUE(FrameTime::Exists());
    EXPECT_FALSE(FrameTime::Instance()->IsReady());
    Frame(0.016);
    // From the frame's start: 0, 1, 2 and 3 ms pass the test, then the frame is spent.
    EXPECT_EQ(Idle(1, *m_row), 4u);
    // Elapsed time counts from the start of each frame, so another four fit: 4 + 4 = 8. The third
    // frame has only two left to make.
    Frame(0.016);
    EXPECT_EQ(Idle(1, *m_row), 8u);
    Frame(0.016);
    EXPECT_EQ(Idle(1, *m_row), 10u);
    EXPECT_FALSE(running.IsRunning());
    EXPECT_EQ(scope.PrewarmStatus, ObjectPoolScope::PrewarmState::Prewarmed);
    EXPECT_TRUE(Logged("[RowSource] Prewarmed progress: 4/10"));
    // The last capture closed: the clock is off, not ready, at zero.
    EXPECT_FALSE(FrameTime::Instance()->enabled());
    EXPECT_FALSE(FrameTime::Instance()->IsReady());
    EXPECT_EQ(FrameTime::Instance()->FrameElapsedMilliseconds(), 0);
}

TEST_F(PrewarmTest, OneCloneMayRunPastTheBudget)
{
    // A single clone takes 5 ms and the budget is 4, so one is enough to spend the frame.
    Costly::s_cost = 0.005;
    auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("Slow");
    profile->m_sceneObjectPrewarmData = {{m_plain, 3}};
    ObjectPoolScope& scope = m_manager->PushScope(2, profile);
    // The template copy alone took 5 ms.
    StartPrewarm(scope, 250);
    Frame(0.016);
    // One clone per frame: the check comes before each, so one clone runs past the budget.
    EXPECT_EQ(Idle(2, *m_plain), 1u);
    // The overrun is not carried over as a debt. This frame starts again from 0 ms and makes one
    // more.
    Frame(0.016);
    EXPECT_EQ(Idle(2, *m_plain), 2u);
}

TEST_F(PrewarmTest, AnEntryAlreadyFullClonesNothing)
{
    m_manager->SpawnGeneric(*m_marker, nullptr);
    Marker* out = m_manager->SpawnGeneric(*m_marker, nullptr);
    m_manager->DespawnGeneric(*out);
    auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("Generic");
    profile->m_componentPrewarmData = {{m_marker, 1}};
    m_manager->PopScope(-1);
    ObjectPoolScope& generic = m_manager->PushScope(-1, profile);
    StartPrewarm(generic, 0);
    EXPECT_EQ(Idle(-1, *m_marker), 1u);
    EXPECT_TRUE(Logged("Prewarming Complete: 1"));
}

TEST_F(PrewarmTest, RoutinesOutsideAPrewarmAndScopesEndingMidway)
{
    auto scope = m_manager->GetPoolScopeShared(-1);
    // The routine is started directly, without PrewarmPool(), so its scope is not in the
    // prewarming state. It logs that and clones nothing.
    Engine::Task stray = ObjectPoolScope::PrewarmSource(scope, Engine::Handle<Engine::Object>(m_plain),
                                                        ObjectPoolScope::SourceKind::SceneObject, 3, 0);
    m_manager->StartCoroutine(std::move(stray));
    EXPECT_TRUE(Logged("Cannot prewarm outside of prewarm scope!"));
    EXPECT_EQ(Idle(-1, *m_plain), 0u);

    // A handler's scope popped while its prewarm runs: the routine stops and nothing leaks.
    Costly::s_cost = 0.005;
    auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("Ends");
    // At about one clone a frame, fifty cannot be done in the few frames run here, so the scope is
    // sure to end midway.
    profile->m_sceneObjectPrewarmData = {{m_plain, 50}};
    Engine::GameObject& holder = Engine::GameObject::Create("Holder");
    auto& handler = holder.AddComponent<ObjectPoolScopeHandler>();
    // The handler became active when it was added. It is switched off so that scope, profile and
    // rate are all in place when it is enabled again.
    handler.SetEnabled(false);
    handler.SetScopeID(4);
    handler.SetProfile(profile);
    handler.SetAutoPrewarm(true);
    handler.SetTargetPrewarmRateLimitFPS(250);
    handler.SetEnabled(true);
    Frame(0.016);
    Frame(0.016);
    const std::size_t before = m_managerObject->ChildCount();
    // The template also hangs under the manager, so more than 1 child means that cloning had
    // begun.
    EXPECT_GT(before, 1u);
    handler.SetEnabled(false);
    EXPECT_EQ(m_manager->GetPoolScope(4), nullptr);
    // Further frames give the routine the chance to resume after its scope has gone. It must end
    // there and not clone again.
    Frame(0.016);
    Frame(0.016);
    // The template and the idle copies went with the scope, and the stray routine above had left
    // no child either.
    EXPECT_EQ(m_managerObject->ChildCount(), 0u);
    EXPECT_EQ(profile->ActiveScopeID, ObjectPoolScope::InvalidScopeID);
    // The capture was closed even though the routine did not reach its end, otherwise the frame
    // clock would keep running.
    EXPECT_FALSE(FrameTime::Instance()->enabled());
}

TEST_F(PrewarmTest, APrewarmStopsWhenTheManagerGoes)
{
    Costly::s_cost = 0.005;
    auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("Orphan");
    profile->m_sceneObjectPrewarmData = {{m_plain, 50}};
    Engine::GameObject& holder = Engine::GameObject::Create("Holder");
    auto& handler = holder.AddComponent<ObjectPoolScopeHandler>();
    handler.SetEnabled(false);
    handler.SetScopeID(4);
    handler.SetProfile(profile);
    handler.SetAutoPrewarm(true);
    handler.SetTargetPrewarmRateLimitFPS(250);
    handler.SetEnabled(true);
    Frame(0.016);
    // The manager runs the coroutine and owns the scope, so both lose their footing in the middle
    // of the prewarm.
    Engine::Destroy(*m_managerObject);
    Frame(0.016);
    Frame(0.016);
    for (const std::string& line : m_console.Texts())
        EXPECT_EQ(line.find("Exception"), std::string::npos) << line;
    // The profile is released on this path too, although no pop was asked for, so it can serve
    // again.
    EXPECT_EQ(profile->ActiveScopeID, ObjectPoolScope::InvalidScopeID);
    EXPECT_FALSE(FrameTime::Instance()->enabled());
}

TEST_F(PrewarmTest, RateLimiterIntervalsAndCaptures)
{
    // The interval is 1000 / fps in whole milliseconds: 60 gives 16 and 30 gives 33. At 5000 the
    // division gives 0, which is raised to 1, and a rate of 0 gives -1 for no limit.
    const std::pair<unsigned int, std::int64_t> rates[] = {{0, -1}, {60, 16}, {30, 33}, {1000, 1}, {5000, 1}};
    for (const auto& [fps, interval] : rates) {
        FrameTime::RateLimiter limiter(fps);
        EXPECT_EQ(limiter.TickInterval(), interval) << fps;
    }
    FrameTime& clock = *FrameTime::Instance();
    EXPECT_FALSE(clock.enabled());
    clock.BeginFrameTimeCapture();
    // Captures are counted. Two are opened, so the clock must outlast the first end and stop at
    // the second.
    clock.BeginFrameTimeCapture();
    Frame(0.016);
    // The clock becomes ready once a frame has begun with a capture open.
    EXPECT_TRUE(clock.IsReady());
    m_clock->Advance(0.0025);
    // 2.5 ms is cut down to whole milliseconds, not rounded up.
    EXPECT_EQ(clock.FrameElapsedMilliseconds(), 2);
    clock.EndFrameTimeCapture();
    EXPECT_TRUE(clock.enabled());
    clock.EndFrameTimeCapture();
    EXPECT_FALSE(clock.enabled());
    EXPECT_FALSE(clock.IsReady());
    EXPECT_EQ(clock.FrameElapsedMilliseconds(), 0);
}

TEST_F(PrewarmTest, TheManagerPrewarmsTheGenericScopeWhenCreated)
{
    // Removes the fixture's manager at once, without waiting for a frame, so the new one does not
    // meet it. The fixture's own pointers are not used after this.
    Engine::DestroyImmediate(*m_managerObject);
    auto profile = std::make_shared<ObjectPoolPrewarmerProfile>("Boot");
    profile->m_componentPrewarmData = {{m_marker, 2}};
    Engine::GameObject& object = Engine::GameObject::Create("Pool2");
    // The object is inactive while the manager is added and configured, so the profile and the
    // prewarm flag are set before it wakes up.
    object.SetActive(false);
    auto& manager = object.AddComponent<ObjectPoolManager>();
    manager.SetGenericScopePrewarmerProfile(profile);
    manager.SetAutoPrewarm(true);
    object.SetActive(true);
    // Waking opened the generic scope and filled it in the same call, with no frame in between.
    EXPECT_EQ(manager.GetPoolScope(-1)->PrewarmStatus, ObjectPoolScope::PrewarmState::Prewarmed);
    EXPECT_EQ(manager.GetPoolScope(-1)->FindSet(m_marker->GetInstanceID())->IdleCount(), 2u);
    // A finished prewarm leaves no delayed despawns, so the manager has no reason to stay enabled.
    EXPECT_FALSE(manager.enabled());
}

} // namespace
} // namespace Quendle::Core::PoolTests
