#pragma once
// A login flow: chained tasks that advance one transition per step, a blackboard the tasks
// share ("user": a shared User, "service" and "token": texts) and the status of the
// request that last decided a step.
//
// Begin starts the first task at once; each later step updates the current task and, once
// it has decided, finishes it and starts the linked one; a decision with no link ends the
// machine with that outcome and calls the finished callback exactly once, after the last
// task's Finish. Begun as a system run, the machine is stepped by the runner every frame.
// The machine owns its tasks; a begun machine is kept alive by the runner until it ends.
// Main thread only.

#include "backend/login/ServerTask.h"
#include "backend/transport/RequestStatus.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Corvane {

class ServerTaskMachine : public std::enable_shared_from_this<ServerTaskMachine> {
public:
    enum class Result { Success = 0, Failure = 1, Undetermined = 2 };
    using MetaData = std::map<std::string, std::any>;
    using Finished = std::function<void(ServerTaskMachine&)>;

    ServerTaskMachine() = default;
    ServerTaskMachine(const ServerTaskMachine&) = delete;
    ServerTaskMachine& operator=(const ServerTaskMachine&) = delete;

    ServerTask& AddServerTask(std::unique_ptr<ServerTask> task);
    void AddServerTasks(std::vector<std::unique_ptr<ServerTask>> tasks);
    void AddLinearSuccessServerTasks(std::vector<std::unique_ptr<ServerTask>> tasks);
    static void LinkServerTask(ServerTask& source, ServerTask* success, ServerTask* failure);

    void Begin(Finished onFinished, std::optional<MetaData> metadata, bool systemRun);
    void Update();

    Result TaskResult = Result::Undetermined;
    MetaData MachineMetaData;
    std::optional<::Quendle::Corvane::RequestStatus> RelevantRequestStatus;

    // The i-th task added, for building links.
    ServerTask& TaskAt(std::size_t index) { return *m_tasks.at(index); }
    ServerTask* CurrentTask() const { return m_current; }

    // Blackboard reads: the value under key when it holds that type.
    std::string MetaText(const std::string& key) const;
    template <typename T>
    const T* Meta(const std::string& key) const
    {
        const auto found = MachineMetaData.find(key);
        return found != MachineMetaData.end() ? std::any_cast<T>(&found->second) : nullptr;
    }

private:
    ServerTask* m_firstTask = nullptr;
    std::vector<std::unique_ptr<ServerTask>> m_tasks;
    ServerTask* m_current = nullptr;
    Finished m_onFinished;
    bool m_finished = false;
};

} // namespace Quendle::Corvane
