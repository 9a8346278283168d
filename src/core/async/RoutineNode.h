#pragma once
// The pooled, reference-counted node of a frame-stepped routine scheduler: the routine,
// its place in the scheduler's list, what it waits for, and a callback.
//
// Get takes a node from the shared pool holding the routine, with one reference.
// AddReference and Release count references; the release of the last one disposes the
// routine, clears the node (links, flags, waits, callback and the awaited node, which is
// released in turn) and gives it back to the pool. SetWaitForRoutine releases the node
// awaited so far, then holds a reference to the new one; a node that was already released
// cannot be awaited, so the waiting node waits one frame instead. The scheduler that runs
// the nodes is not part of this library. Main thread only.

#include "engine/core/Task.h"

#include <functional>

namespace Quendle::Core::Async {

class RoutineNode {
public:
    RoutineNode() = default;
    RoutineNode(const RoutineNode&) = delete;
    RoutineNode& operator=(const RoutineNode&) = delete;

    RoutineNode* ListPrevious = nullptr;
    RoutineNode* ListNext = nullptr;
    Engine::Task Fiber;
    bool Finished = false;
    bool Interrupted = false;
    int WaitForFrame = -1;
    float WaitForTime = -1.0f;
    std::function<void()> Callback;

    static RoutineNode* Get(Engine::Task routine);
    void AddReference() noexcept { ++m_refCount; }
    void Release();

    RoutineNode* WaitForRoutine() const noexcept { return m_waitForRoutine; }
    void SetWaitForRoutine(RoutineNode* value);
    int RefCount() const noexcept { return m_refCount; }

private:
    RoutineNode* m_waitForRoutine = nullptr;
    int m_refCount = 1;
};

} // namespace Quendle::Core::Async
