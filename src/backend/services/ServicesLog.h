#pragma once
// The "Corvane" log category the backend services write to. Main thread only.

namespace Quendle::Corvane {

int ServicesLog();

} // namespace Quendle::Corvane
