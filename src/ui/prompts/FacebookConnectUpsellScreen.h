#pragma once
// The offer to connect the social network after a game, "Menu/FacebookConnectUpsell".
// Entering it records the play time it was shown at (so it returns only after the remote
// gap of further play). Its connect button starts the profile's social sign-in and thanks
// the player at once, without waiting for the outcome (a failed sign-in still shows the
// thanks). Main thread only; a scene component.

#include "engine/core/MethodRegistry.h"
#include "ui/prompts/UpsellPromptScreen.h"

class FacebookConnectUpsellScreen : public UpsellPromptScreen {
    ENGINE_COMPONENT(FacebookConnectUpsellScreen, "FacebookConnectUpsellScreen")

public:
    static void BindMembers(Engine::TypeBinder<FacebookConnectUpsellScreen>& binder);

    void OnScreenEntry();
    void OnSignIn();
};
