#pragma once
// Steps every running login machine once per frame. Found in the scene, or made on first
// use on a new object named "Server Task Machine Runner" that survives scene loads.
// Machines begun during a step are stepped in the same frame; after a frame's walk every
// machine that has ended is dropped. Holds the machines it runs. Main thread only.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"

#include <memory>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class ServerTaskMachine;

class ServerTaskMachineRunner final : public Engine::Component {
    ENGINE_COMPONENT(ServerTaskMachineRunner, "Quendle.Corvane.ServerTaskMachineRunner")

public:
    static constexpr std::string_view c_objectName = "Server Task Machine Runner";

    static void BindMembers(Engine::TypeBinder<ServerTaskMachineRunner>&) {}

    // Null while the runtime is not playing.
    static ServerTaskMachineRunner* Instance();
    void RunTaskMachine(std::shared_ptr<ServerTaskMachine> machine) { m_machines.push_back(std::move(machine)); }
    std::size_t RunningCount() const { return m_machines.size(); }

protected:
    void Update() override;

private:
    static inline Engine::Handle<ServerTaskMachineRunner> s_instance;
    std::vector<std::shared_ptr<ServerTaskMachine>> m_machines;
};

} // namespace Quendle::Corvane
