#pragma once
// The game's upgrade alert: its title, text and button are string-table keys translated at
// each showing (an unknown key shows as itself), and its link is the game's store page on
// the store's short-link host ("<host>/play/QV", the host from the backend settings; empty
// when none is configured). Main thread only; a scene component.

#include "backend/services/ForceUpgradeHandler.h"

#include <string>
#include <string_view>

namespace Quendle::Corvane::AppIntegration {

class LocalisedForcedUpgradeHandler final : public ForceUpgradeHandler {
    ENGINE_COMPONENT(LocalisedForcedUpgradeHandler, "Quendle.Corvane.AppIntegration.LocalisedForcedUpgradeHandler")

public:
    static constexpr std::string_view c_storePath = "/play/QV";

    static void BindMembers(Engine::TypeBinder<LocalisedForcedUpgradeHandler>&) {}

    std::string Title() const override;
    std::string Body() const override;
    std::string Button() const override;
    std::string URL() const override;
};

} // namespace Quendle::Corvane::AppIntegration
