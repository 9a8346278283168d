#pragma once
// Scene batch: create a set of objects first, run their creation hooks afterwards.
//
// While a batch is open, AddComponent and first activations only queue the components'
// Awake. When the outermost batch closes, the queued Awakes (each followed by OnEnable)
// run in execution order (lower first; ties in creation order), for components whose
// object is active by then; the others wait for the object's activation. Finds by type
// already see the queued components. Needs a live Runtime. Main thread only.

namespace Engine {

class Runtime;

class SceneBatch {
public:
    SceneBatch();
    ~SceneBatch();
    SceneBatch(const SceneBatch&) = delete;
    SceneBatch& operator=(const SceneBatch&) = delete;

private:
    Runtime& m_runtime;
};

} // namespace Engine
