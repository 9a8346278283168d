#pragma once
// The game's client of the social network, over the social-network SDK (IFacebookSdk).
//
// One login machine of nine states initialises the SDK, logs the player in with read
// permissions, fetches the player's own data and watches for a login gone bad; one queue of
// requests (FacebookRequest and its kinds) that the states begin, complete or fail:
//
//   PreInit -> DoInit (an Init or Login request is queued) or InitialisedNotLoggedIn (the
//     SDK is already initialised; queued Init requests are completed there)
//   DoInit -> GetData (the SDK holds a login once initialised) or InitialisedNotLoggedIn
//   InitialisedNotLoggedIn -> DoLogin (a Login request is queued)
//   DoLogin -> GetData (logged in) or GenericError (the Login requests get the answer,
//     LoginFailed is raised)
//   GetData -> LoggedIn (the player's id, name, picture and permissions stored) or GenericError
//   LoggedIn: completes the Login requests and raises LoggedIn on entry; begins every queued
//     request; the first errored one sends the machine to CheckToken
//   CheckToken -> LoggedIn (the token still works) or LoggedInAuthError
//   GenericError, LoggedInAuthError -> InitialisedNotLoggedIn, failing every pending
//     request; LoggedInAuthError first raises LoginInvalidated(token) and logs the SDK out.
//
// Each frame the SDK's due answers are delivered first (they only set the next state, store
// data or complete requests), then the current state's step runs unless a switch is due,
// then the machine switches as long as a next state is set: several switches can happen in
// one frame, and the state reached last does not step in that frame.
//
// Initialise and Login call back at once (with no request) when already initialised or
// logged in, and then queue nothing, so a callback never runs twice. Every request entry
// point refuses (false, nothing queued, no callback) unless IsLoggedIn (LoggedIn or
// CheckToken). Permission texts are comma-separated names; each name reaches the SDK as one
// permission. Friends and permissions change only with a good read.
//
// Instance answers the manager in the scene, or makes one on a new object named
// "Facebook Manager" that survives scene loads. The SDK is the one given with SetSdk, else
// one from the process-wide factory (the desktop's, set at start-up), else the stub. No
// text of a token or of an answer is ever logged. A scene component; main thread only.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/MethodRegistry.h"
#include "online/social/FacebookAPIRequest.h"
#include "online/social/FacebookAppRequest.h"
#include "online/social/FacebookFeedRequest.h"
#include "online/social/FacebookFriend.h"
#include "online/social/FacebookPermissionsRequest.h"
#include "online/social/FacebookRequest.h"
#include "online/social/IFacebookSdk.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Social {

class FacebookManager final : public Engine::Component {
    ENGINE_COMPONENT(FacebookManager, "Quendle.Social.FacebookManager")

public:
    static constexpr std::string_view c_objectName = "Facebook Manager";
    static constexpr const char* c_getCoreDataQuery = "/me?fields=id,name,picture,permissions";
    static constexpr const char* c_checkAuthDataQuery = "/me?fields=id";
    static constexpr const char* c_friendsQuery = "/me/friends";
    static constexpr const char* c_photosQuery = "/me/photos";
    static constexpr std::size_t c_appRequestMessageLimit = 60;
    static constexpr std::size_t c_appRequestDataLimit = 255;

    using Callback = FacebookRequest::Callback;
    using SdkFactory = std::function<std::shared_ptr<IFacebookSdk>()>;

    struct ScreenRect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    static void BindMembers(Engine::TypeBinder<FacebookManager>& binder);

    FacebookManager();
    ~FacebookManager() override;

    static FacebookManager* Instance();
    static void SetDefaultSdkFactory(SdkFactory factory);
    void SetSdk(std::shared_ptr<IFacebookSdk> sdk) { m_sdk = std::move(sdk); }
    IFacebookSdk& Sdk();

    // Authored settings.
    std::string m_requiredPermissions;
    bool m_initOnStart = false;
    bool m_debugLogging = false;

    void Initialise(Callback callback = {});
    void Login(Callback callback = {});
    bool IsLoggedIn() const;

    const std::string& UserFBID() const { return m_userFBID; }
    const std::string& UserName() const { return m_userName; }
    // Empty when the player data held no picture address.
    const std::string& UserPicture() const { return m_userPicture; }
    const std::vector<std::string>& UserGrantedPermissions() const { return m_grantedPermissions; }
    const std::vector<std::string>& UserDeclinedPermissions() const { return m_declinedPermissions; }
    void SetupUserData(std::string id, std::string userName, std::string pictureURL, std::vector<std::string> granted,
                       std::vector<std::string> declined);
    void SetPermissions(std::vector<std::string> granted, std::vector<std::string> declined);

    // The request entry points; false (and nothing queued) unless IsLoggedIn.
    // GET "/me/friends" {"fields":"id,name,picture"}; a good answer replaces Friends().
    bool RequestFriends(Callback callback);
    // Asks for the permissions not yet granted (joined with ","); a good read replaces the
    // granted and declined lists.
    bool RequestPermissions(const std::vector<std::string>& permissions, Callback callback);
    bool API(const std::string& endpoint, HttpMethod method, const FacebookFields& fields, Callback callback);
    bool API(const std::string& endpoint, HttpMethod method, const FacebookForm& form, Callback callback);
    // Also refused when the message is missing or over 60 characters, or the data is
    // missing or over 255 characters.
    bool AppRequest(const FacebookAppRequestConfig& config, Callback callback);
    bool Feed(const FacebookFeedConfig& config, Callback callback);
    // At the end of this frame: captures the rectangle (the whole frame when none; in
    // frame pixels from the top left), encodes it as PNG and posts it to "/me/photos" with
    // the file field "image" (named `imageName`) and the text field "message"; then calls
    // onScreenshotTaken. onComplete gets the post's outcome; it is never called when the
    // client is no longer logged in by then, or when no frame could be captured.
    bool TakeScreenShotAndSendToFacebook(std::string imageName, std::string message,
                                         std::optional<ScreenRect> screenRect, std::function<void()> onScreenshotTaken,
                                         Callback onComplete);
    // The friends of the last good friends read.
    const std::vector<FacebookFriend>& Friends() const { return m_friends; }

    Engine::Event<> LoggedIn;
    Engine::Event<> LoginFailed;
    Engine::Event<const std::string&> LoginInvalidated;

    // The current state's name ("PreInit", "DoInit", "InitialisedNotLoggedIn", "DoLogin",
    // "GetData", "LoggedIn", "GenericError", "CheckToken", "LoggedInAuthError").
    std::string_view CurrentStateName() const;
    std::size_t ActiveRequestCount() const { return m_activeRequests.size(); }
    // Runs one frame of the machine (the per-frame step; also public for tests that drive
    // the machine without a runtime).
    void Step();

    class StateBase;

protected:
    void OnEnable() override;
    void Update() override { Step(); }

private:
    friend class StateBase;
    friend class StatePreInit;
    friend class StateDoInit;
    friend class StateInitialisedNotLoggedIn;
    friend class StateDoLogin;
    friend class StateConnectGetUserData;
    friend class StateLoggedIn;
    friend class StateError;

    void Queue(std::shared_ptr<FacebookRequest> request);
    bool HasRequestOfType(FacebookRequest::RequestType type) const;
    // Completes every queued request of the type with `result`.
    void CompleteRequestsOfType(FacebookRequest::RequestType type, const std::shared_ptr<const FacebookResult>& result);
    void DropCompletedRequests();
    void BuildStates();
    void OnFriendsCompleted(FacebookRequest* request);
    void OnPermissionsCompleted(FacebookRequest* request);
    void StoreUserData(const FacebookResult& result);
    void DebugLog(std::string_view stateName) const;

    static inline Engine::Handle<FacebookManager> s_instance;
    static inline SdkFactory s_defaultSdkFactory;

    std::shared_ptr<IFacebookSdk> m_sdk;
    std::vector<std::string> m_grantedPermissions;
    std::vector<std::string> m_declinedPermissions;
    std::vector<std::shared_ptr<FacebookRequest>> m_activeRequests;
    StateBase* m_currentState = nullptr;
    std::vector<FacebookFriend> m_friends;
    std::unique_ptr<StateBase> m_statePreInit;
    std::unique_ptr<StateBase> m_stateDoInit;
    std::unique_ptr<StateBase> m_stateInitialised;
    std::unique_ptr<StateBase> m_stateDoLogin;
    std::unique_ptr<StateBase> m_stateGetData;
    std::unique_ptr<StateBase> m_stateLoggedIn;
    std::unique_ptr<StateBase> m_stateGenericError;
    std::unique_ptr<StateBase> m_stateCheckToken;
    std::unique_ptr<StateBase> m_stateLoggedInAuthError;
    std::string m_userFBID;
    std::string m_userName;
    std::string m_userPicture;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Quendle::Social
