/*
 * Recycles routine nodes through one shared pool, with a reference count deciding when a node is
 * cleared and handed back.
 */
#include "core/async/RoutineNode.h"

#include "core/pools/ObjectPool.h"

#include <utility>

namespace Quendle::Core::Async {

namespace {

ObjectPool<RoutineNode>& Pool()
{
    static ObjectPool<RoutineNode> s_objectPool;
    return s_objectPool;
}

} // namespace

RoutineNode* RoutineNode::Get(Engine::Task routine)
{
    RoutineNode* node = Pool().Get();
    node->Fiber = std::move(routine);
    node->m_refCount = 1;
    return node;
}

void RoutineNode::Release()
{
    // Tests the count before the decrement: going from 2 to 1 returns early, going from 1 to 0
    // clears the node.
    const int was = m_refCount--;
    if (was != 1)
        return;
    Fiber = Engine::Task{};
    ListPrevious = nullptr;
    ListNext = nullptr;
    Finished = false;
    Interrupted = false;
    WaitForFrame = -1;
    WaitForTime = -1.0f;
    // A pooled node keeps no callback of its last use.
    Callback = nullptr;
    // Gives up the reference held on the awaited node, which can clear that node too and so run on
    // down a chain of waits.
    SetWaitForRoutine(nullptr);
    Pool().Release(this);
}

void RoutineNode::SetWaitForRoutine(RoutineNode* value)
{
    if (m_waitForRoutine != nullptr) {
        // The field is emptied before the release, so it never points at a node that has gone back
        // to the pool.
        RoutineNode* awaited = std::exchange(m_waitForRoutine, nullptr);
        awaited->Release();
    }
    if (value != nullptr && value->m_refCount <= 0) {
        WaitForFrame = 1;
        return;
    }
    if (value != nullptr) {
        value->AddReference();
        m_waitForRoutine = value;
    }
}

} // namespace Quendle::Core::Async
