#pragma once
// How the sponsored-word campaign looks: its banner on the results screen and its popup
// over the game, drawn in the game's own tiles, panels and type, plus the scene objects
// that run the campaign.
//
// BuildBanner adds the hidden child "QuendlePointsBanner" to a results screen (a card in
// the campaign's colour over the ticker, with the sponsor's logo on a white tile, a title,
// the count line and, for a campaign with a link, a pill with the link), with its
// animation graph (in, idle, and out on "ui_lootsie_banner_idle_to_out"). ArrangeBanner
// moves the texts over the logo's place when no logo shows. BuildPopup adds the hidden
// popup "CampaignPopup" under the UI root. Place makes the "BrandCampaignManager" object
// with the manager and the results banner's manager, and the popup, once per scene.
// Main thread only.

namespace Engine {
class GameObject;
}

namespace Quendle::BrandCampaign::CampaignViews {

void BuildBanner(Engine::GameObject& resultsScreen);
void ArrangeBanner(Engine::GameObject& banner, bool withLogo);
Engine::GameObject& BuildPopup(Engine::GameObject& ui);
void PlaceObjects(Engine::GameObject& ui);

} // namespace Quendle::BrandCampaign::CampaignViews
