/*
 * Asks the service factory for each listed name and version pair and checks the dynamic type of
 * what comes back. A table drives it, so covering another service takes one more row with its own
 * type check.
 */
#include "backend/services/AWSServicesService.h"
#include "backend/services/AuthService.h"
#include "backend/services/BlobService.h"
#include "backend/services/ConsentService.h"
#include "backend/services/PrivateUserStateService.h"
#include "backend/services/PublicUserStateService.h"
#include "backend/services/PollService.h"
#include "backend/services/RewardService.h"
#include "backend/services/ServiceFactory.h"
#include "backend/services/leaderboard/LeaderboardService.h"

#include <gtest/gtest.h>

#include <functional>

namespace Quendle::Corvane {
namespace {

TEST(OptionalServicesFactoryTest, TheListedEntriesBuildTheirServices)
{
    struct Case {
        const char* name;
        const char* version;
        // Tests the built object with a dynamic cast, which gives null for an unrelated type; a
        // class derived from the expected one would pass too.
        std::function<bool(const std::shared_ptr<OnlineService>&)> is;
    };
    // Versions are part of the lookup and differ between services, such as 1.1 for Leaderboard and
    // 1.2 for Poll, so a row must carry the version its service is built under.
    const Case cases[] = {
        {"Auth", "1.0", [](const auto& s) { return std::dynamic_pointer_cast<Services::Auth::AuthService>(s) != nullptr; }},
        {"Leaderboard", "1.1",
         [](const auto& s) { return std::dynamic_pointer_cast<Services::Leaderboard::LeaderboardService>(s) != nullptr; }},
        {"Reward", "1.0", [](const auto& s) { return std::dynamic_pointer_cast<Services::RewardService>(s) != nullptr; }},
        {"Poll", "1.2", [](const auto& s) { return std::dynamic_pointer_cast<Services::PollService>(s) != nullptr; }},
        {"Consent", "1.0", [](const auto& s) { return std::dynamic_pointer_cast<Services::ConsentService>(s) != nullptr; }},
        {"Blob", "1.0", [](const auto& s) { return std::dynamic_pointer_cast<Services::BlobService>(s) != nullptr; }},
        {"AWSServices", "1.0",
         [](const auto& s) { return std::dynamic_pointer_cast<Services::AWSServicesService>(s) != nullptr; }},
        {"PrivateUserState", "1.0",
         [](const auto& s) { return std::dynamic_pointer_cast<Services::PrivateUserStateService>(s) != nullptr; }},
        {"PublicUserState", "1.0",
         [](const auto& s) { return std::dynamic_pointer_cast<Services::PublicUserStateService>(s) != nullptr; }},
    };
    for (const Case& c : cases) {
        const auto service = ServiceFactory::Instance().ConstructService(c.name, c.version);
        // A non-fatal check, so one failing row does not hide the rows after it; the message names
        // the pair.
        EXPECT_TRUE(service && c.is(service)) << c.name << " " << c.version;
    }
}

} // namespace
} // namespace Quendle::Corvane
