/*
 * Declares the category through a function-local static, so repeated calls reuse the id from the
 * first.
 */
#include "core/logging/Debug.h"

#include "core/logging/ConsoleLog.h"

namespace Quendle::Core {

int Debug::DebugCategory()
{
    static const int category = Logging::ConsoleLog::CreateCategory("Debug");
    return category;
}

void Debug::Assert(bool)
{
    DebugCategory();
}

void Debug::Break()
{
    DebugCategory();
}

} // namespace Quendle::Core
