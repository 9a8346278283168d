/*
 * Runs a graph of tasks as a state machine: the Add methods take ownership and fix the starting
 * task, the links choose the successor, and Update makes the transitions. Tasks talk to each other
 * only through the machine, so each transition finishes the old task, which may publish its
 * results, before the next one starts and reads them. The task graph has to be built and linked
 * before Begin.
 */
#include "backend/login/ServerTaskMachine.h"

#include "backend/login/ServerTaskMachineRunner.h"

#include <utility>

namespace Quendle::Corvane {

ServerTask& ServerTaskMachine::AddServerTask(std::unique_ptr<ServerTask> task)
{
    // The first task ever added is the starting one. Its address is taken before the move below,
    // which empties the pointer.
    if (m_firstTask == nullptr)
        m_firstTask = task.get();
    m_tasks.push_back(std::move(task));
    return *m_tasks.back();
}

void ServerTaskMachine::AddServerTasks(std::vector<std::unique_ptr<ServerTask>> tasks)
{
    if (m_firstTask == nullptr && !tasks.empty())
        m_firstTask = tasks.front().get();
    for (std::unique_ptr<ServerTask>& task : tasks)
        m_tasks.push_back(std::move(task));
}

void ServerTaskMachine::AddLinearSuccessServerTasks(std::vector<std::unique_ptr<ServerTask>> tasks)
{
    // Writing i + 1 < size keeps an empty list from wrapping around, as size - 1 would. With three
    // tasks, 0 links to 1 and 1 to 2; the last keeps its own link. The raw links survive the move
    // because only the owning pointers change place, not the tasks.
    for (std::size_t i = 0; i + 1 < tasks.size(); ++i)
        tasks[i]->OnSuccess = tasks[i + 1].get();
    AddServerTasks(std::move(tasks));
}

void ServerTaskMachine::LinkServerTask(ServerTask& source, ServerTask* success, ServerTask* failure)
{
    source.OnSuccess = success;
    source.OnFailure = failure;
}

void ServerTaskMachine::Begin(Finished onFinished, std::optional<MetaData> metadata, bool systemRun)
{
    m_onFinished = std::move(onFinished);
    TaskResult = Result::Undetermined;
    MachineMetaData = metadata ? std::move(*metadata) : MetaData{};
    m_current = m_firstTask;
    if (m_current != nullptr)
        m_current->Start(*this);
    // The first task has already started here and may even have decided; the runner's next step
    // then follows that decision.
    if (systemRun) {
        if (ServerTaskMachineRunner* runner = ServerTaskMachineRunner::Instance())
            runner->RunTaskMachine(shared_from_this());
    }
}

void ServerTaskMachine::Update()
{
    if (m_current == nullptr)
        return;
    if (m_current->CurrentState == ServerTask::State::Active)
        m_current->Update(*this);
    // The state is read after Update so that a decision made there is followed in the same step. A
    // task that decided in Start or in a callback is no longer Active and skips Update.
    const ServerTask::State state = m_current->CurrentState;
    if (state == ServerTask::State::Success || state == ServerTask::State::Failure) {
        const bool success = state == ServerTask::State::Success;
        ServerTask* next = success ? m_current->OnSuccess : m_current->OnFailure;
        if (next == nullptr)
            TaskResult = success ? Result::Success : Result::Failure;
        // Finish resets the state to Inactive, which is why the outcome and the successor were
        // picked beforehand.
        m_current->Finish(*this);
        m_current = next;
        if (m_current != nullptr)
            m_current->Start(*this);
    }
    if (m_current == nullptr && !m_finished) {
        m_finished = true;
        if (m_onFinished)
            m_onFinished(*this);
    }
}

std::string ServerTaskMachine::MetaText(const std::string& key) const
{
    const std::string* text = Meta<std::string>(key);
    return text != nullptr ? *text : std::string();
}

} // namespace Quendle::Corvane
