/*
 * Fills the campaign banner when a results screen opens and plays it once. The entry handler finds
 * the banner, hides it, and stops there if no campaign word was spelled; otherwise the widgets are
 * looked up and hidden, filled for a campaign with or without a link, and shown by a delayed
 * coroutine. The order matters, because InitResultsBannerVariables hides what
 * PopulateResultsBanner then switches back on. The handles to the screen and the banner are shared
 * by the handler and the coroutine.
 */
#include "services/promotion/ResultsBannerManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/round/GameOverScreen.h"
#include "services/promotion/BrandCampaignManager.h"
#include "services/promotion/CampaignBundle.h"
#include "services/promotion/CampaignViews.h"
#include "services/promotion/QuendlePointsPopup.h"

namespace Quendle::BrandCampaign {
namespace {

// The path is relative to the banner. A missing node and a node without the component both give an
// empty handle, so users of a widget need a single null test.
template <class T>
Engine::Handle<T> Look(Engine::GameObject& banner, std::string_view path)
{
    Engine::GameObject* node = banner.Find(path);
    T* component = node != nullptr ? node->GetComponent<T>() : nullptr;
    return component != nullptr ? Engine::Handle<T>(component) : Engine::Handle<T>();
}

Engine::Handle<Engine::GameObject> LookNode(Engine::GameObject& banner, std::string_view path)
{
    Engine::GameObject* node = banner.Find(path);
    return node != nullptr ? Engine::Handle<Engine::GameObject>(node) : Engine::Handle<Engine::GameObject>();
}

template <class T>
void Hide(const Engine::Handle<T>& handle)
{
    // Chosen at compile time, so each instantiation compiles just the branch that fits its type. A
    // component is hidden by deactivating the object it sits on, which takes that object's
    // children along.
    if constexpr (std::is_same_v<T, Engine::GameObject>) {
        if (Engine::GameObject* node = handle.Get())
            node->SetActive(false);
    } else {
        if (T* component = handle.Get())
            component->gameObject().SetActive(false);
    }
}

} // namespace

void ResultsBannerManager::Start()
{
    GameOverScreen::OnGameOverScreenEntryEvent().Add(*this, [this](Engine::GameObject& screen) { OnGameOverScreenEntry(screen); });
}

// Searches only while the handle gives nothing, and keeps what it finds. Null is a normal answer
// that callers must test for.
BrandCampaignManager* ResultsBannerManager::Manager()
{
    if (BrandCampaignManager* manager = brand_campaign_manager.Get())
        return manager;
    if (BrandCampaignManager* manager = BrandCampaignManager::Find()) {
        brand_campaign_manager = Engine::Handle<BrandCampaignManager>(manager);
        return manager;
    }
    return nullptr;
}

void ResultsBannerManager::OnGameOverScreenEntry(Engine::GameObject& screen)
{
    game_over_screen = Engine::Handle<Engine::GameObject>(&screen);
    Engine::GameObject* banner = screen.Find(c_bannerName);
    if (banner == nullptr) {
        // Emptying the handle also ends a display still waiting from an earlier screen, as its
        // next check finds no banner.
        results_banner.Reset();
        return;
    }
    // The flag belongs to one banner object, so this comparison must come before the handle is
    // overwritten. A different banner has a button that is not bound yet; for the same banner the
    // flag stays, and one click does not call the manager twice.
    if (results_banner.Get() != banner)
        m_linkBound = false;
    results_banner = Engine::Handle<Engine::GameObject>(banner);
    // Hidden before the tests below, so a banner left on by an earlier round does not stay when
    // this one has nothing to show.
    banner->SetActive(false);
    BrandCampaignManager* manager = Manager();
    if (manager == nullptr || manager->NumCampaignWordsSpelled() == 0)
        return;
    InitResultsBannerVariables();
    PopulateResultsBanner();
    // If the screen is entered again during the waits, a second coroutine would drive the same
    // banner and the older one would trigger the exit too early.
    if (!m_display.IsEmpty())
        m_display.Stop();
    m_display = StartCoroutine(ShowResultsBanner());
}

void ResultsBannerManager::InitResultsBannerVariables()
{
    Engine::GameObject* banner = results_banner.Get();
    if (banner == nullptr)
        return;
    // The paths must match the banner's node names exactly, capitals included. A name that does
    // not match gives an empty handle, and that widget is skipped without a message.
    background = Look<Engine::Image>(*banner, "Backing");
    lootsie_points_earned_text = Look<Engine::Text>(*banner, "LayoutBox/QPText");
    campaign_points_earned_text = Look<Engine::Text>(*banner, "LayoutBox/QPBonusText");
    lootsie_error_text = Look<Engine::Text>(*banner, "ErrorText");
    daily_quendlepoints_limit_reached_text = LookNode(*banner, "LayoutBox/DailyLimitText");
    global_daily_quendlepoints_limit_reached_text = LookNode(*banner, "LayoutBox/GLobalLimitText");
    brand_only_title_text = Look<Engine::Text>(*banner, "CongratulationsText");
    brand_only_subtext = Look<Engine::Text>(*banner, "CongratulationsText/SubText");
    brand_and_url_title_text = Look<Engine::Text>(*banner, "CongratulationsPlusLink");
    brand_and_url_subtext = Look<Engine::Text>(*banner, "CongratulationsPlusLink/SubText");
    brand_and_url_link_info_text = Look<Engine::Text>(*banner, "CongratulationsPlusLink/InfoText");
    brand_and_url_link_text = Look<Engine::Text>(*banner, "CongratulationsPlusLink/ProductLink/LinkText");
    quendle_points_logo = LookNode(*banner, "ProductLogo");
    brand_campaign_logo = Look<Engine::Image>(*banner, "ProductLogo/Image");
    if (Engine::GameObject* link = banner->Find("CongratulationsPlusLink/ProductLink")) {
        auto* button = link->GetComponent<Engine::Button>();
        if (BrandCampaignManager* manager = Manager(); button != nullptr && manager != nullptr && !m_linkBound) {
            // Set only when the binding succeeds, so a failed one is tried again at the next
            // entry. The method is given by name, so the text must stay in step with the manager's
            // registered name.
            m_linkBound = button->AddClickBinding(*manager, "OnBrandURLPressed") == Engine::BindError::None;
        }
    }
    // Everything starts hidden, so nothing remains from the banner's other layout. Show later
    // activates the texts it fills; those that neither populate method fills, such as the points
    // and limit texts, stay hidden.
    Hide(lootsie_marketplace_button);
    Hide(lootsie_points_earned_text);
    Hide(campaign_points_earned_text);
    Hide(lootsie_error_text);
    Hide(daily_quendlepoints_limit_reached_text);
    Hide(global_daily_quendlepoints_limit_reached_text);
    Hide(brand_only_title_text);
    Hide(brand_only_subtext);
    Hide(brand_and_url_title_text);
    Hide(brand_and_url_subtext);
    Hide(brand_and_url_link_info_text);
    Hide(brand_and_url_link_text);
    Hide(quendle_points_logo);
    Hide(brand_campaign_logo);
}

void ResultsBannerManager::Show(const Engine::Handle<Engine::Text>& text, const std::string& value)
{
    Engine::Text* widget = text.Get();
    if (widget == nullptr)
        return;
    // Campaign texts are bounded, but a merged table row may run long: the card keeps its shape.
    constexpr std::size_t c_maxShown = 120;
    std::string shown = value;
    if (CampaignBundle::CharacterCount(shown) > c_maxShown) {
        std::size_t at = 0;
        // The loop counts lead bytes and stops just behind the 119th, and the next loop steps over
        // the rest of that character, so no character is split. A text of 130 characters keeps its
        // first 119 and gets one appended, which makes 120.
        for (std::size_t count = 0; at < shown.size() && count < c_maxShown - 1; ++at)
            count += (static_cast<unsigned char>(shown[at]) & 0xc0) != 0x80 ? 1 : 0;
        while (at < shown.size() && (static_cast<unsigned char>(shown[at]) & 0xc0) == 0x80)
            ++at;
        shown = shown.substr(0, at) + "\xE2\x80\xA6";
    }
    widget->SetText(std::move(shown));
    // A text inside another shown one needs its parents shown too.
    for (Engine::GameObject* node = &widget->gameObject(); node != nullptr && node != results_banner.Get();
         node = node->parent())
        node->SetActive(true);
}

void ResultsBannerManager::PopulateResultsBanner()
{
    BrandCampaignManager* manager = Manager();
    if (Engine::Image* backing = background.Get()) {
        // The component's own colour goes in first and remains when there is no manager to give
        // another.
        backing->SetColour(background_colour);
        if (manager != nullptr)
            backing->SetColour(manager->ResultsBannerBackgroundColour());
    }
    const std::shared_ptr<BrandCampaignData> campaign = manager != nullptr ? manager->CampaignData() : nullptr;
    // Goes into the logo's analytics event: 0 for a campaign with a link, -1 for one without.
    int converted = -1;
    if (campaign && !campaign->results_banner_url.empty()) {
        PopulateBrandCampaignWithURLVersion();
        converted = 0;
    } else {
        PopulateBrandCampaignVersion();
    }
    Engine::Image* logo = brand_campaign_logo.Get();
    // A campaign can only have come from a manager, so testing campaign also covers the use of
    // manager here. The same holds in the withLogo block, since a sprite name that is not empty
    // needs a campaign.
    const std::string sprite = campaign ? manager->ArtSprite(campaign->results_banner_image) : std::string();
    const bool withLogo = logo != nullptr && !sprite.empty();
    // Called without a logo too, so a banner arranged for one at an earlier entry is laid out
    // afresh.
    if (Engine::GameObject* banner = results_banner.Get())
        CampaignViews::ArrangeBanner(*banner, withLogo);
    if (withLogo) {
        logo->SetSprite(sprite);
        // The image sits inside the ProductLogo node and both were hidden during the lookup, so
        // both have to be activated.
        logo->gameObject().SetActive(true);
        if (Engine::GameObject* frame = quendle_points_logo.Get())
            frame->SetActive(true);
        manager->SendAnalyticsEvent("Results", "Results Banner Logo", "Bottom Left", true, converted, -1.0f);
    }
}

void ResultsBannerManager::PopulateBrandCampaignWithURLVersion()
{
    BrandCampaignManager* manager = Manager();
    const std::shared_ptr<BrandCampaignData> campaign = manager != nullptr ? manager->CampaignData() : nullptr;
    if (!campaign)
        return;
    const std::string count = std::to_string(manager->NumCampaignWordsSpelled());
    Show(brand_and_url_title_text, QuendlePointsPopup::Localise(campaign->results_banner_branded_title_string_key));
    // The count is passed as the text's parameter, so three spelled words put "3" into its
    // placeholder.
    Show(brand_and_url_subtext, QuendlePointsPopup::Localise(campaign->results_banner_branded_subtext_string_key, count));
    Show(brand_and_url_link_info_text, QuendlePointsPopup::Localise(campaign->results_banner_branded_link_info_string_key));
    // The display string is a table key and gets translated, while the address standing in for it
    // is shown as it is.
    Show(brand_and_url_link_text, campaign->results_banner_url_display_string.empty()
                                      ? campaign->results_banner_url
                                      : QuendlePointsPopup::Localise(campaign->results_banner_url_display_string));
    // Sent while the texts are filled, before the coroutine makes the banner visible.
    manager->SendAnalyticsEvent("Results", "Results Banner URL", "Bottom Middle", true, 0, -1.0f);
}

// Uses the same title and subtext keys as the version with a link but writes them to separate
// widgets, and sends no event of its own.
void ResultsBannerManager::PopulateBrandCampaignVersion()
{
    BrandCampaignManager* manager = Manager();
    const std::shared_ptr<BrandCampaignData> campaign = manager != nullptr ? manager->CampaignData() : nullptr;
    if (!campaign)
        return;
    const std::string count = std::to_string(manager->NumCampaignWordsSpelled());
    Show(brand_only_title_text, QuendlePointsPopup::Localise(campaign->results_banner_branded_title_string_key));
    Show(brand_only_subtext, QuendlePointsPopup::Localise(campaign->results_banner_branded_subtext_string_key, count));
}

Engine::Task ResultsBannerManager::ShowResultsBanner()
{
    // present asks whether the screen and the banner still exist; ready asks in addition whether
    // the screen is active. Both read the handles anew, because either object may go away during a
    // wait and a pointer kept across it could dangle.
    const auto present = [this] { return game_over_screen.Get() != nullptr && results_banner.Get() != nullptr; };
    const auto ready = [this] {
        Engine::GameObject* screen = game_over_screen.Get();
        return screen != nullptr && screen->ActiveInHierarchy() && results_banner.Get() != nullptr;
    };
    co_await Engine::WaitForSeconds(c_showDelay);
    // An inactive screen costs one extra frame and is no reason to give up: just a missing screen
    // or banner ends the display.
    if (!ready())
        co_await Engine::NextFrame();
    if (!present())
        co_return;
    results_banner.Get()->SetActive(true);
    co_await Engine::WaitForSeconds(results_banner_display_length);
    // The same check as before the banner was shown, needed again because the display time is
    // another long wait.
    if (!ready())
        co_await Engine::NextFrame();
    if (!present())
        co_return;
    // Leaving is up to the animation. The object is not deactivated here; the next entry of a
    // results screen does that.
    if (Engine::Animator* animator = results_banner.Get()->GetComponent<Engine::Animator>())
        animator->SetTrigger(c_exitTrigger);
}

} // namespace Quendle::BrandCampaign
