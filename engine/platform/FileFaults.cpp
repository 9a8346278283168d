/*
 * Keeps the armed faults in one mutex-guarded list and the crash point in a separate atomic
 * countdown, so asking about a crash takes no lock. Tests fill both; the file layer uses them up
 * through Take and CrashDue.
 */
#include "engine/platform/FileFaults.h"

#include <csignal>
#include <cstddef>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace Engine {
namespace {

struct ArmedFault {
    FileOperation operation;
    int errnoValue;
    int passFirst;
};

struct FaultTable {
    std::mutex mutex;
    std::vector<ArmedFault> faults;
};

FaultTable& Table()
{
    static FaultTable table;
    return table;
}

} // namespace

void FileFaults::FailNext(FileOperation operation, int errnoValue, int passFirst)
{
    FaultTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.faults.push_back({operation, errnoValue, passFirst < 0 ? 0 : passFirst});
}

void FileFaults::CrashAtChange(int passFirst)
{
    // -1 means disarmed, so a negative count is raised to 0, which crashes at the next change.
    s_crashCountdown.store(passFirst < 0 ? 0 : passFirst);
}

void FileFaults::Clear()
{
    FaultTable& table = Table();
    std::lock_guard lock(table.mutex);
    table.faults.clear();
    s_crashCountdown.store(-1);
}

bool FileFaults::CountTowardsCrash()
{
    int remaining = s_crashCountdown.load();
    while (remaining >= 0) {
        // With a count of 2 the calls see 2, 1 and 0, and the third is the crash point. The
        // exchange lets just one thread take the 0 and leaves -1 behind; when it fails it reloads
        // `remaining` for another try.
        if (s_crashCountdown.compare_exchange_weak(remaining, remaining - 1)) {
            return remaining == 0;
        }
    }
    return false;
}

void FileFaults::Crash()
{
    ::kill(::getpid(), SIGKILL);
    // SIGKILL cannot be caught; this only runs if the signal was somehow not delivered.
    ::_exit(137);
}

bool FileFaults::Take(FileOperation operation, int& errnoValue)
{
    FaultTable& table = Table();
    std::lock_guard lock(table.mutex);
    // The list's size stands for "none found". The earliest armed fault that is due fires; another
    // one also due waits for the next call.
    std::size_t firing = table.faults.size();
    for (std::size_t i = 0; i < table.faults.size(); ++i) {
        ArmedFault& fault = table.faults[i];
        if (fault.operation != operation) {
            continue;
        }
        // Every armed fault of this kind counts the call, so faults armed together with
        // different pass counts fire on their own calls.
        if (fault.passFirst > 0) {
            --fault.passFirst;
        } else if (firing == table.faults.size()) {
            firing = i;
        }
    }
    if (firing == table.faults.size()) {
        return false;
    }
    errnoValue = table.faults[firing].errnoValue;
    table.faults.erase(table.faults.begin() + static_cast<std::ptrdiff_t>(firing));
    return true;
}

} // namespace Engine
