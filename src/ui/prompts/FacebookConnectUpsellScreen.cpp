#include "ui/prompts/FacebookConnectUpsellScreen.h"

#include "engine/core/Console.h"
#include "ui/prompts/UpsellManager.h"

void FacebookConnectUpsellScreen::BindMembers(Engine::TypeBinder<FacebookConnectUpsellScreen>& binder)
{
    UISceneBase::BindMembers(binder);
    binder.Method("OnSignIn", &FacebookConnectUpsellScreen::OnSignIn);
}

void FacebookConnectUpsellScreen::OnScreenEntry()
{
    ShowQuestion();
    if (UpsellManager* upsell = UpsellManager::Instance())
        upsell->SetFacebookConnectLater();
}

void FacebookConnectUpsellScreen::OnSignIn()
{
    Engine::Console::Info("Connect prompt: the social network is not available in this build.");
    ShowThanks();
}
