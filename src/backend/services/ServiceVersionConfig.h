#pragma once
// Which backend services to build, by name and version, in the order they are built and
// started.
//
// Two ServiceVersion values are equal when both texts are equal; their hash is that of
// Service + "_" + Version. DefaultConfig is the list used when the manager has none (17
// entries; "ScoreSubmission" names no service and is skipped when built); GameConfig is the
// list this game's scene gives its manager (the default list plus Messaging 1.0, which the
// leaderboards use for their overtake messages). Each call makes a new list. A small value
// type; main thread only.

#include "engine/assets/DataAsset.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

class ServiceVersionConfig : public Engine::DataAsset {
public:
    static constexpr std::string_view TYPE_NAME = "ServiceVersionConfig";

    struct ServiceVersion {
        std::string Service;
        std::string Version;

        friend bool operator==(const ServiceVersion&, const ServiceVersion&) = default;
        std::size_t Hash() const { return std::hash<std::string>()(Service + "_" + Version); }
    };
    struct ServiceVersionHash {
        std::size_t operator()(const ServiceVersion& value) const { return value.Hash(); }
    };

    std::string_view TypeName() const override { return TYPE_NAME; }

    std::vector<ServiceVersion> SelectedServices;

    static std::shared_ptr<ServiceVersionConfig> DefaultConfig();
    static std::shared_ptr<ServiceVersionConfig> GameConfig();
};

} // namespace Quendle::Corvane
