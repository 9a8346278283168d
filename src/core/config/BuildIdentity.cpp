/*
 * Returns the two macros set by the build as string views.
 */
#include "core/config/BuildIdentity.h"

namespace Quendle::Core {

std::string_view BuildIdentity::Version()
{
    return ZINDLE_VERSION;
}

std::string_view BuildIdentity::BuildNumber()
{
    return ZINDLE_BUILD_NUMBER;
}

} // namespace Quendle::Core
