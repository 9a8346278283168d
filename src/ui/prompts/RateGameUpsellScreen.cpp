/*
 * Carries out the two answers to the rating question; neither closes the window, which is left to
 * a separate trigger bound to the buttons.
 */
#include "ui/prompts/RateGameUpsellScreen.h"

#include "core/platform/Links.h"
#include "engine/core/Console.h"
#include "engine/platform/UrlOpener.h"
#include "ui/prompts/UpsellManager.h"

void RateGameUpsellScreen::BindMembers(Engine::TypeBinder<RateGameUpsellScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnRateGame", &RateGameUpsellScreen::OnRateGame);
    binder.Method("OnRateGameLater", &RateGameUpsellScreen::OnRateGameLater);
}

void RateGameUpsellScreen::OnScreenEntry() { ShowQuestion(); }

void RateGameUpsellScreen::OnRateGame()
{
    // Stored before the link is tried, so the prompt stays away even when the page cannot be
    // opened.
    if (UpsellManager* upsell = UpsellManager::Instance())
        upsell->SetGameRated();
    const std::string link = Quendle::Core::Links::RateGame();
    const Engine::UrlOpenResult opened = Engine::UrlOpener::Open(link);
    // Only these two results are reported; the thanks follow in every case.
    if (opened == Engine::UrlOpenResult::Refused || opened == Engine::UrlOpenResult::Failed)
        Engine::Console::Warning("Rate prompt: the rating page could not be opened (\"" + link + "\").");
    ShowThanks();
}

void RateGameUpsellScreen::OnRateGameLater()
{
    if (UpsellManager* upsell = UpsellManager::Instance())
        upsell->SetRateGameLater();
}
