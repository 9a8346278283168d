/*
 * Routes callers to the service held in one function-local static slot, built on first use.
 */
#include "game/achievements/GamesService.h"

#include "game/achievements/GamesService_Desktop.h"

#include <utility>

namespace {

std::shared_ptr<GamesService>& InstalledService()
{
    static std::shared_ptr<GamesService> s_service;
    return s_service;
}

} // namespace

GamesService& GamesService::Current()
{
    static GamesService_Desktop s_desktop;
    const std::shared_ptr<GamesService>& installed = InstalledService();
    return installed ? *installed : s_desktop;
}

// Drops the slot's ownership of the previous service, so references taken from Current may dangle.
void GamesService::Install(std::shared_ptr<GamesService> service)
{
    InstalledService() = std::move(service);
}
