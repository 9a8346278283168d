/*
 * Builds the two ready-made service lists, each in a fresh object, so changing one result does not
 * alter another.
 */
#include "backend/services/ServiceVersionConfig.h"

namespace Quendle::Corvane {

std::shared_ptr<ServiceVersionConfig> ServiceVersionConfig::DefaultConfig()
{
    auto config = std::make_shared<ServiceVersionConfig>();
    config->SelectedServices = {
        {"User", "1.0"},         {"Auth", "1.0"},          {"Time", "1.0"},
        {"Leaderboard", "1.0"},  {"Leaderboard", "1.1"},   {"ScoreSubmission", "1.0"},
        {"Reward", "1.0"},       {"RemoteConfig", "1.0"},  {"PublicUserState", "1.0"},
        {"PrivateUserState", "1.0"}, {"Device", "1.0"},    {"Blob", "1.0"},
        {"AWSServices", "1.0"},  {"Messaging", "1.1"},     {"Messaging", "1.2"},
        {"Poll", "1.2"},         {"Consent", "1.0"},
    };
    return config;
}

std::shared_ptr<ServiceVersionConfig> ServiceVersionConfig::GameConfig()
{
    std::shared_ptr<ServiceVersionConfig> config = DefaultConfig();
    // Appended last, so Messaging 1.0 comes after 1.1 and 1.2 in the order, as the 18th entry.
    config->SelectedServices.push_back({"Messaging", "1.0"});
    return config;
}

} // namespace Quendle::Corvane
