#pragma once
// The log category of the backend client, "Corvane" (drawn green-cyan), created on first use.
// Every part of the backend client logs to it. Main thread only.

namespace Quendle::Corvane {

class LogID {
public:
    LogID() = delete;

    static int CORVANE();
};

} // namespace Quendle::Corvane
