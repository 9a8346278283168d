/*
 * Gives backend services their log category by forwarding to LogID.
 */
#include "backend/services/ServicesLog.h"

#include "backend/transport/LogID.h"

namespace Quendle::Corvane {

int ServicesLog() { return LogID::CORVANE(); }

} // namespace Quendle::Corvane
