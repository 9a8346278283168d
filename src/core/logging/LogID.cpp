/*
 * Creates the core library's log categories together on first use and hands out the ids that
 * ConsoleLog returned. Every accessor goes through Categories(), whose function-local static keeps
 * one shared set.
 */
#include "core/logging/LogID.h"

#include "core/logging/Colour.h"
#include "core/logging/ConsoleLog.h"

namespace Quendle::Core {
namespace {

// Members initialise in declaration order, so reordering these lines reorders the CreateCategory
// calls.
struct CoreCategories {
    int core = Logging::ConsoleLog::CreateCategory("Core", Logging::Colour{0.0f, 0.5f, 1.0f, 1.0f});
    int gameObjectPool
        = Logging::ConsoleLog::CreateCategory("GameObjectPool", Logging::Colour{0.7173107f, 0.3820755f, 1.0f, 1.0f});
    int platform = Logging::ConsoleLog::CreateCategory("Platform", Logging::Colour{0.0f, 0.4f, 1.0f, 1.0f});
    int analytics = Logging::ConsoleLog::CreateCategory("Analytics");
};

const CoreCategories& Categories()
{
    static const CoreCategories categories;
    return categories;
}

} // namespace

int LogID::CORE()
{
    return Categories().core;
}

int LogID::GAME_OBJECT_POOL()
{
    return Categories().gameObjectPool;
}

int LogID::PLATFORM()
{
    return Categories().platform;
}

int LogID::ANALYTICS()
{
    return Categories().analytics;
}

} // namespace Quendle::Core
