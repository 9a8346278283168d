#pragma once
// The rate-the-game prompt, "Menu/RateGameUpsell": the question asks the player to rate
// the game; rating stores that the player rated (the prompt never returns), opens the
// game's rating page outside the app and thanks the player; "later" stores the play time
// it was put off at. Only the safe link opener opens the page (http and https links only,
// never through a shell); a link that is empty or refused is logged and the thanks still
// show. Main thread only; a scene component.

#include "engine/core/MethodRegistry.h"
#include "ui/prompts/UpsellPromptScreen.h"

class RateGameUpsellScreen : public UpsellPromptScreen {
    ENGINE_COMPONENT(RateGameUpsellScreen, "RateGameUpsellScreen")

public:
    static void BindMembers(Engine::TypeBinder<RateGameUpsellScreen>& binder);

    void OnScreenEntry();
    void OnRateGame();
    void OnRateGameLater();
};
