#pragma once
// One step of a login flow. A task is started when it becomes current, updated once per
// machine step while Active, and finished when the machine leaves it; it decides by moving
// to Success or Failure (in Start, in Update or from a service callback), and the machine
// follows its OnSuccess or OnFailure link. Owned by its machine. Main thread only.

namespace Quendle::Corvane {

class ServerTaskMachine;

class ServerTask {
public:
    enum class State { Inactive = 0, Active = 1, Success = 2, Failure = 3 };

    ServerTask() = default;
    virtual ~ServerTask() = default;
    ServerTask(const ServerTask&) = delete;
    ServerTask& operator=(const ServerTask&) = delete;

    virtual void Start(ServerTaskMachine&) { CurrentState = State::Active; }
    virtual void Update(ServerTaskMachine&) {}
    virtual void Finish(ServerTaskMachine&) { CurrentState = State::Inactive; }

    State CurrentState = State::Inactive;
    ServerTask* OnSuccess = nullptr;
    ServerTask* OnFailure = nullptr;
};

} // namespace Quendle::Corvane
