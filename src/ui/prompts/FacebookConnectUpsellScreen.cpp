/*
 * The postponement is stored on entry, so leaving by any route, the back key included, counts as
 * putting the offer off; without a manager instance the faces still change.
 */
#include "ui/prompts/FacebookConnectUpsellScreen.h"

#include "online/profile/ProfileManager.h"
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
    if (ProfileManager* profile = ProfileManager::Instance())
        profile->SignInWithFacebook();
    ShowThanks();
}
