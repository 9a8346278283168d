/*
 * Keeps the list of begun machines and steps them from the engine's frame update.
 * ServerTaskMachine::Begin hands a machine over through Instance and RunTaskMachine, and the
 * machine's TaskResult tells when it can be let go.
 */
#include "backend/login/ServerTaskMachineRunner.h"

#include "backend/login/ServerTaskMachine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <string>

namespace Quendle::Corvane {

ServerTaskMachineRunner* ServerTaskMachineRunner::Instance()
{
    if (ServerTaskMachineRunner* held = s_instance.Get())
        return held;
    // Reached only when no runner is held: outside play no object is made, and Begin then leaves
    // the stepping of its machine to the caller.
    if (!Engine::Runtime::IsPlaying())
        return nullptr;
    const std::vector<ServerTaskMachineRunner*> found = Engine::GameObject::FindObjectsOfType<ServerTaskMachineRunner>();
    ServerTaskMachineRunner* runner = nullptr;
    if (!found.empty()) {
        runner = found.front();
    } else {
        Engine::GameObject& object = Engine::GameObject::Create(std::string(c_objectName));
        Engine::GameObject::DontDestroyOnLoad(object);
        runner = &object.AddComponent<ServerTaskMachineRunner>();
    }
    s_instance = Engine::Handle<ServerTaskMachineRunner>(*runner);
    return runner;
}

void ServerTaskMachineRunner::Update()
{
    bool anyEnded = false;
    // The walk uses an index and reads the size again each time, because a callback may append to
    // m_machines and reallocate it, which would invalidate iterators. Removal waits until the walk
    // is over so that no index shifts.
    for (std::size_t i = 0; i < m_machines.size(); ++i) {
        // Held for the step: a finished callback may begin further machines.
        const std::shared_ptr<ServerTaskMachine> machine = m_machines[i];
        machine->Update();
        anyEnded = anyEnded || machine->TaskResult != ServerTaskMachine::Result::Undetermined;
    }
    if (anyEnded) {
        std::erase_if(m_machines, [](const std::shared_ptr<ServerTaskMachine>& machine) {
            return machine->TaskResult != ServerTaskMachine::Result::Undetermined;
        });
    }
}

} // namespace Quendle::Corvane
