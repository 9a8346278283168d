/*
 * Runs the social login as a set of state objects around one shared request list, and turns the
 * public calls into entries in that list. The manager owns the states, which point at each other
 * with raw pointers and steer only by setting their own Next; Step does the actual switching. SDK
 * answers and the manager's own request handlers test m_alive before touching it, then parse the
 * answer into user data, permissions or friends. OnEnable has to run before Step does anything;
 * requests queued earlier simply wait in the list.
 */
#include "online/social/FacebookManager.h"

#include "core/json/JSON.h"
#include "core/logging/ClassicLog.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/render/PixelImage.h"
#include "engine/render/Renderer.h"
#include "online/social/FacebookHelpers.h"

#include <algorithm>
#include <utility>

namespace Quendle::Social {

using RequestType = FacebookRequest::RequestType;

namespace {

// Length as the platform's strings count it: UTF-16 units (a character beyond the basic
// plane counts two).
std::size_t Utf16Length(std::string_view text)
{
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) add nothing, so each character is counted at its lead
        // byte; a lead of 0xF0 or more starts a four-byte character, a surrogate pair in UTF-16.
        // "a", "é" and one emoji are 1 + 2 + 4 = 7 bytes and 1 + 1 + 2 = 4 units. The text is
        // taken to be valid UTF-8; nothing here checks it.
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

} // namespace

// --- the states ---

class FacebookManager::StateBase {
public:
    StateBase(FacebookManager& owner, std::string_view name) : m_owner(owner), m_name(name) {}
    virtual ~StateBase() = default;

    virtual void Enter()
    {
        // A state keeps the Next it was left with, so without this a second visit would leave at
        // once by the old way out.
        Next = nullptr;
        m_owner.DebugLog(m_name);
    }
    virtual void Exit() {}
    // Overrides that look for queued requests call this first, so that requests already completed
    // do not count as new ones.
    virtual void Update() { m_owner.DropCompletedRequests(); }

    std::string_view Name() const { return m_name; }

    // The state to switch to, null while this one stays current. Exit may read it to learn which
    // way out was taken.
    StateBase* Next = nullptr;

protected:
    FacebookManager& m_owner;
    IFacebookSdk& Sdk() { return m_owner.Sdk(); }
    // An SDK callback that runs only while the manager lives.
    template <typename Body>
    auto WhileAlive(Body body)
    {
        // Captures a weak reference, so a waiting callback does not prolong the flag's life. The
        // states belong to the manager, so the same test also covers the state pointer that the
        // body captured.
        std::weak_ptr<bool> alive = m_owner.m_alive;
        return [alive, body = std::move(body)](auto&&... arguments) {
            if (!alive.expired())
                body(std::forward<decltype(arguments)>(arguments)...);
        };
    }

private:
    // Only a view: the name given must outlive the state, as the literals in BuildStates do.
    std::string_view m_name;
};

// Waits until the SDK is found initialised or somebody asks for an Init or Login, so that nothing
// starts the SDK before it is wanted.
class StatePreInit final : public FacebookManager::StateBase {
public:
    using StateBase::StateBase;
    StateBase* NextAlreadyInitialised = nullptr;
    StateBase* NextNotInitialised = nullptr;

    void Update() override
    {
        StateBase::Update();
        if (Sdk().IsInitialized()) {
            Next = NextAlreadyInitialised;
            Sdk().ActivateApp();
            // Nothing else would ever complete these: the SDK was initialised elsewhere.
            m_owner.CompleteRequestsOfType(RequestType::Init, nullptr);
        }
        // The null test keeps the choice made above: with the SDK already initialised, a queued
        // Login must not lead to a second Init. It stays in the list for InitialisedNotLoggedIn to
        // find.
        if (Next == nullptr && (m_owner.HasRequestOfType(RequestType::Init) || m_owner.HasRequestOfType(RequestType::Login)))
            Next = NextNotInitialised;
    }
};

class StateDoInit final : public FacebookManager::StateBase {
public:
    using StateBase::StateBase;
    StateBase* NextLoggedIn = nullptr;
    StateBase* NextNotLoggedIn = nullptr;

    void Enter() override
    {
        // Comes before Init because it clears Next: if the SDK answered from inside Init, clearing
        // afterwards would lose the answer and the machine would stay here.
        StateBase::Enter();
        Engine::Console::Info("facebook: Initialized facebook");
        Sdk().Init(WhileAlive([this] {
                       Engine::Console::Info("facebook: Activate the app - we're initialised!");
                       Sdk().ActivateApp();
                       // The SDK may already hold a login at this point; the player's data is then
                       // fetched without a Login request.
                       Next = Sdk().IsLoggedIn() ? NextLoggedIn : NextNotLoggedIn;
                   }),
                   [](bool) {});
    }
    // The only way out is the Next set by the Init callback, so these requests complete only after
    // the SDK has answered. Login requests are left in the list for the states that follow.
    void Exit() override { m_owner.CompleteRequestsOfType(RequestType::Init, nullptr); }
};

class StateInitialisedNotLoggedIn final : public FacebookManager::StateBase {
public:
    using StateBase::StateBase;
    StateBase* NextDoLogin = nullptr;

    void Update() override
    {
        // Drops the requests a failed login has completed before the test below; otherwise the
        // same Login request would start another attempt.
        StateBase::Update();
        if (m_owner.HasRequestOfType(RequestType::Login) && Next == nullptr)
            Next = NextDoLogin;
    }
};

class StateDoLogin final : public FacebookManager::StateBase {
public:
    using StateBase::StateBase;
    StateBase* NextLoggedIn = nullptr;
    StateBase* NextFailed = nullptr;

    void Enter() override
    {
        StateBase::Enter();
        m_result.reset();
        // Reached, for example, when the login worked but GetData failed: GenericError does not
        // log the SDK out, so the next Login request skips the SDK's login and goes straight on to
        // fetch the data.
        if (Sdk().IsLoggedIn()) {
            Next = NextLoggedIn;
            return;
        }
        Sdk().LogInWithReadPermissions(FacebookHelpers::SplitPermissions(m_owner.m_requiredPermissions),
                                       WhileAlive([this](std::shared_ptr<const FacebookResult> result) {
                                           // Kept until Exit, because the answer only chooses the
                                           // next state; the Login requests are completed when
                                           // Step makes the switch.
                                           m_result = std::move(result);
                                           // The SDK's own login state decides, not the content of
                                           // the result.
                                           Next = Sdk().IsLoggedIn() ? NextLoggedIn : NextFailed;
                                       }));
    }
    void Exit() override
    {
        // After a good login the requests stay queued, so that their callbacks run only once
        // GetData has finished and LoggedIn is entered.
        if (Next != NextFailed)
            return;
        // Done here, before GenericError is entered, so that Login requests receive the SDK's
        // result; the error state then fails only what is still incomplete.
        m_owner.CompleteRequestsOfType(RequestType::Login, m_result);
        m_owner.LoginFailed.Raise();
    }

private:
    std::shared_ptr<const FacebookResult> m_result;
};

// One class serves two states: GetData runs the full query and stores the answer, while CheckToken
// asks for the id alone and uses only success or failure, leaving the stored user data unchanged.
class StateConnectGetUserData final : public FacebookManager::StateBase {
public:
    StateConnectGetUserData(FacebookManager& owner, std::string_view name, bool fullQuery)
        : StateBase(owner, name), m_doFullQuery(fullQuery)
    {
    }
    StateBase* NextGotUserData = nullptr;
    StateBase* NextFailed = nullptr;

    void Enter() override
    {
        StateBase::Enter();
        m_result.reset();
        const char* query = m_doFullQuery ? FacebookManager::c_getCoreDataQuery : FacebookManager::c_checkAuthDataQuery;
        Sdk().API(query, HttpMethod::GET, WhileAlive([this](std::shared_ptr<const FacebookResult> result) {
                      m_result = std::move(result);
                      // A missing result counts as a failure, just like one that carries an error.
                      if (m_result && !m_result->HasError()) {
                          if (m_doFullQuery)
                              m_owner.StoreUserData(*m_result);
                          Next = NextGotUserData;
                      } else {
                          Next = NextFailed;
                      }
                  }),
                  FacebookFields{});
    }
    void Exit() override
    {
        // The Login requests get the failed answer here, before the error state fails everything
        // left incomplete.
        if (Next == NextFailed)
            m_owner.CompleteRequestsOfType(RequestType::Login, m_result);
    }

private:
    bool m_doFullQuery;
    std::shared_ptr<const FacebookResult> m_result;
};

// The state that sends queued requests. It is entered after GetData and again after each
// successful CheckToken, so LoggedIn can be raised more than once for the same login.
class StateLoggedIn final : public FacebookManager::StateBase {
public:
    using StateBase::StateBase;
    StateBase* NextStateBadRequest = nullptr;

    void Enter() override
    {
        StateBase::Enter();
        // Completed before the event, so login callbacks run ahead of the LoggedIn listeners. The
        // user data was handled in GetData and can be read from both.
        m_owner.CompleteRequestsOfType(RequestType::Login, nullptr);
        m_owner.LoggedIn.Raise();
    }
    // Does not call the base Update: completed requests must stay in the list until the loop has
    // looked at their errors, and are dropped at the end.
    void Update() override
    {
        // Beginning a request may queue another (a permission request's read): index, not iterators.
        for (std::size_t i = 0; i < m_owner.m_activeRequests.size(); ++i) {
            // A copy of the pointer, not a reference: if Begin queues another request the vector
            // may reallocate, and a reference into it would dangle.
            const std::shared_ptr<FacebookRequest> request = m_owner.m_activeRequests[i];
            if (!request->HasStarted())
                request->Begin(m_owner);
            // Only BadRequest casts doubt on the token; other errors leave the machine in this
            // state. The loop goes on after a hit, so the remaining requests are still begun in
            // this step.
            if (request->IsErrored() && request->RequestError() == FacebookRequestError::BadRequest)
                Next = NextStateBadRequest;
        }
        m_owner.DropCompletedRequests();
    }
};

// Clears the list of pending work after a failure, entirely within Enter, so the machine passes
// through in a single Step. The flag marks the variant that also ends the SDK's login.
class StateError final : public FacebookManager::StateBase {
public:
    StateError(FacebookManager& owner, std::string_view name, bool notifyAuthError)
        : StateBase(owner, name), m_notifyAuthError(notifyAuthError)
    {
    }
    StateBase* NextAfterError = nullptr;

    void Enter() override
    {
        StateBase::Enter();
        if (m_notifyAuthError) {
            // Read before LogOut, while the SDK can still supply it. Listeners get an empty text
            // when there is no token.
            const std::optional<FacebookAccessToken> token = Sdk().CurrentAccessToken();
            m_owner.LoginInvalidated.Raise(token ? token->TokenString : std::string());
            Sdk().LogOut();
        }
        // A callback may queue a new request; it waits for the next login.
        const std::vector<std::shared_ptr<FacebookRequest>> pending = m_owner.m_activeRequests;
        for (const auto& request : pending) {
            // Requests completed in the previous state's Exit can still be in the list; without
            // this test they would be completed a second time, as failures.
            if (!request->IsComplete())
                request->CompleteAsFailure();
        }
        // Set during Enter, so the loop in Step moves on at once.
        Next = NextAfterError;
    }

private:
    bool m_notifyAuthError;
};

// --- the manager ---

void FacebookManager::BindMembers(Engine::TypeBinder<FacebookManager>& binder)
{
    binder.Field("m_requiredPermissions", &FacebookManager::m_requiredPermissions);
    binder.Field("m_initOnStart", &FacebookManager::m_initOnStart);
    binder.Field("m_debugLogging", &FacebookManager::m_debugLogging);
}

FacebookManager::FacebookManager() = default;

FacebookManager::~FacebookManager()
{
    // Members are destroyed after this body, so the flag expires before the states and lists that
    // late callbacks would use are gone.
    m_alive.reset();
}

FacebookManager* FacebookManager::Instance()
{
    // The scene search below runs only when the cached handle gives no manager.
    if (FacebookManager* held = s_instance.Get())
        return held;
    const std::vector<FacebookManager*> found = Engine::GameObject::FindObjectsOfType<FacebookManager>();
    FacebookManager* manager = nullptr;
    if (!found.empty()) {
        manager = found.front();
    } else {
        Engine::GameObject& object = Engine::GameObject::Create(std::string(c_objectName));
        Engine::GameObject::DontDestroyOnLoad(object);
        manager = &object.AddComponent<FacebookManager>();
    }
    s_instance = Engine::Handle<FacebookManager>(*manager);
    return manager;
}

void FacebookManager::SetDefaultSdkFactory(SdkFactory factory)
{
    s_defaultSdkFactory = std::move(factory);
}

// The SDK is chosen at first use and then kept, so a factory set later does not affect a manager
// that already has one. A factory that returns null falls through to the stub, which is why the
// reference is always valid.
IFacebookSdk& FacebookManager::Sdk()
{
    if (!m_sdk) {
        if (s_defaultSdkFactory)
            m_sdk = s_defaultSdkFactory();
        if (!m_sdk)
            m_sdk = std::make_shared<FacebookSdk_Stub>();
    }
    return *m_sdk;
}

// Creates all the states first and links them afterwards, because the graph has cycles: LoggedIn
// and CheckToken point at each other. The typed locals are needed since the Next... fields belong
// to the derived classes, while the members hold StateBase.
void FacebookManager::BuildStates()
{
    auto preInit = std::make_unique<StatePreInit>(*this, "PreInit");
    auto doInit = std::make_unique<StateDoInit>(*this, "DoInit");
    auto initialised = std::make_unique<StateInitialisedNotLoggedIn>(*this, "InitialisedNotLoggedIn");
    auto doLogin = std::make_unique<StateDoLogin>(*this, "DoLogin");
    auto getData = std::make_unique<StateConnectGetUserData>(*this, "GetData", true);
    auto loggedIn = std::make_unique<StateLoggedIn>(*this, "LoggedIn");
    auto genericError = std::make_unique<StateError>(*this, "GenericError", false);
    auto checkToken = std::make_unique<StateConnectGetUserData>(*this, "CheckToken", false);
    auto authError = std::make_unique<StateError>(*this, "LoggedInAuthError", true);

    preInit->NextAlreadyInitialised = initialised.get();
    preInit->NextNotInitialised = doInit.get();
    doInit->NextLoggedIn = getData.get();
    doInit->NextNotLoggedIn = initialised.get();
    initialised->NextDoLogin = doLogin.get();
    doLogin->NextLoggedIn = getData.get();
    doLogin->NextFailed = genericError.get();
    getData->NextGotUserData = loggedIn.get();
    getData->NextFailed = genericError.get();
    loggedIn->NextStateBadRequest = checkToken.get();
    checkToken->NextGotUserData = loggedIn.get();
    checkToken->NextFailed = authError.get();
    // Both error states return here rather than to PreInit: the SDK stays initialised, and only a
    // new Login request is needed to try again.
    genericError->NextAfterError = initialised.get();
    authError->NextAfterError = initialised.get();

    // Moving a unique_ptr does not move its object, so the raw links made above stay valid.
    m_statePreInit = std::move(preInit);
    m_stateDoInit = std::move(doInit);
    m_stateInitialised = std::move(initialised);
    m_stateDoLogin = std::move(doLogin);
    m_stateGetData = std::move(getData);
    m_stateLoggedIn = std::move(loggedIn);
    m_stateGenericError = std::move(genericError);
    m_stateCheckToken = std::move(checkToken);
    m_stateLoggedInAuthError = std::move(authError);
}

void FacebookManager::OnEnable()
{
    // The states are built only once, so disabling and enabling the component resumes where the
    // machine stood.
    if (m_currentState == nullptr) {
        BuildStates();
        m_currentState = m_statePreInit.get();
        m_currentState->Enter();
    }
    // Queues an Init request without a callback; PreInit picks it up in a later Step.
    if (m_initOnStart && m_currentState == m_statePreInit.get())
        Initialise();
}

void FacebookManager::Step()
{
    if (m_currentState == nullptr)
        return;
    Sdk().DeliverCallbacks();
    if (m_currentState->Next == nullptr)
        m_currentState->Update();
    // Exit runs while Next still names the way out, and before the new state's Enter. A failed
    // login goes DoLogin, GenericError, InitialisedNotLoggedIn in one call. The loop ends because
    // each cycle of states passes through InitialisedNotLoggedIn or LoggedIn, whose Enter leaves
    // Next null.
    while (m_currentState->Next != nullptr) {
        m_currentState->Exit();
        m_currentState = m_currentState->Next;
        m_currentState->Enter();
    }
}

std::string_view FacebookManager::CurrentStateName() const
{
    return m_currentState != nullptr ? m_currentState->Name() : std::string_view("PreInit");
}

void FacebookManager::DebugLog(std::string_view stateName) const
{
    if (m_debugLogging)
        Core::ClassicLog::Debug("FBStateMachine, Entering: " + std::string(stateName));
}

// Sends nothing: StateLoggedIn::Update begins the requests, while the earlier states only look in
// the list for an Init or Login.
void FacebookManager::Queue(std::shared_ptr<FacebookRequest> request)
{
    m_activeRequests.push_back(std::move(request));
}

bool FacebookManager::HasRequestOfType(RequestType type) const
{
    return std::any_of(m_activeRequests.begin(), m_activeRequests.end(),
                       [type](const auto& request) { return request->Type() == type; });
}

void FacebookManager::CompleteRequestsOfType(RequestType type, const std::shared_ptr<const FacebookResult>& result)
{
    // Works on a copy because a completion callback may queue another request and so change the
    // list. Completed requests stay in m_activeRequests until DropCompletedRequests runs.
    const std::vector<std::shared_ptr<FacebookRequest>> requests = m_activeRequests;
    for (const auto& request : requests) {
        if (request->Type() == type)
            request->Complete(result);
    }
}

// Called only from the states' Update, never from a completion, so the list does not shrink while
// it is being walked.
void FacebookManager::DropCompletedRequests()
{
    std::erase_if(m_activeRequests, [](const auto& request) { return request->IsComplete(); });
}

void FacebookManager::Initialise(Callback callback)
{
    if (Sdk().IsInitialized() && callback) {
        // The callback receives a null request here and must be able to cope with one.
        callback(nullptr);
        return;
    }
    Queue(std::make_shared<FacebookRequest>(RequestType::Init, std::move(callback)));
}

void FacebookManager::Login(Callback callback)
{
    if (IsLoggedIn() && callback) {
        callback(nullptr);
        return;
    }
    Queue(std::make_shared<FacebookRequest>(RequestType::Login, std::move(callback)));
}

// Judged by the machine's state, not by the SDK: during GetData the answer is still false although
// the SDK is logged in. CheckToken counts as logged in, so calls made during the check are queued;
// they begin once LoggedIn is back, or are failed by LoggedInAuthError.
bool FacebookManager::IsLoggedIn() const
{
    return m_currentState != nullptr &&
           (m_currentState == m_stateLoggedIn.get() || m_currentState == m_stateCheckToken.get());
}

void FacebookManager::SetupUserData(std::string id, std::string userName, std::string pictureURL,
                                    std::vector<std::string> granted, std::vector<std::string> declined)
{
    m_userFBID = std::move(id);
    m_userName = std::move(userName);
    m_userPicture = std::move(pictureURL);
    m_grantedPermissions = std::move(granted);
    m_declinedPermissions = std::move(declined);
}

void FacebookManager::SetPermissions(std::vector<std::string> granted, std::vector<std::string> declined)
{
    m_grantedPermissions = std::move(granted);
    m_declinedPermissions = std::move(declined);
}

void FacebookManager::StoreUserData(const FacebookResult& result)
{
    // An answer that is not an object, or has no social id, returns early and leaves the earlier
    // user data in place.
    const Core::JSONValue answer = Core::JSON::Deserialise(result.RawResult);
    const Core::JSONObject* object = answer.AsObject();
    if (object == nullptr)
        return;
    const Core::JSONValue* id = object->Find("id");
    // The id names the player to the network and the backend: only a social id is taken.
    if (id == nullptr || id->AsString() == nullptr || !FacebookFriend::IsSocialId(*id->AsString()))
        return;
    const Core::JSONValue* name = object->Find("name");
    std::vector<std::string> granted;
    std::vector<std::string> declined;
    // The value is itself an object holding a "data" list, the same shape as a permissions answer,
    // so the same parser serves both. Without it both lists are stored empty.
    if (const Core::JSONValue* permissions = object->Find("permissions"); permissions && permissions->AsObject()) {
        if (!FacebookHelpers::ParsePermissions(*permissions->AsObject(), granted, declined)) {
            granted.clear();
            declined.clear();
        }
    }
    const Core::JSONValue* picture = FacebookHelpers::GetMemberFromSubTree(*object, {"picture", "data", "url"});
    // Missing members and those that are not text become an empty string, so unlike a friend
    // record, a bad name does not reject the answer.
    const auto text = [](const Core::JSONValue* value) {
        return value != nullptr && value->AsString() != nullptr ? *value->AsString() : std::string();
    };
    SetupUserData(text(id), text(name), text(picture), std::move(granted), std::move(declined));
}

bool FacebookManager::RequestFriends(Callback callback)
{
    if (!IsLoggedIn())
        return false;
    std::weak_ptr<bool> alive = m_alive;
    Queue(std::make_shared<FacebookAPIRequest>(
        c_friendsQuery, HttpMethod::GET, FacebookFields{{"fields", "id,name,picture"}},
        [this, alive, callback = std::move(callback)](FacebookRequest* request) {
            // The request may finish after the manager is gone: the friends update is then
            // skipped, but the caller's callback still runs. The update comes first, so that
            // callback already sees the new Friends().
            if (!alive.expired())
                OnFriendsCompleted(request);
            if (callback)
                callback(request);
        }));
    return true;
}

void FacebookManager::OnFriendsCompleted(FacebookRequest* request)
{
    if (request == nullptr || !request->Result() || request->Result()->HasError())
        return;
    const Core::JSONValue answer = Core::JSON::Deserialise(request->Result()->RawResult);
    const Core::JSONObject* object = answer.AsObject();
    const Core::JSONValue* data = object != nullptr ? object->Find("data") : nullptr;
    if (data == nullptr || data->AsArray() == nullptr)
        return;
    // Cleared only once the answer is known to hold a list, so a failed or malformed read keeps
    // the previous friends.
    m_friends.clear();
    for (const Core::JSONValue& element : *data->AsArray()) {
        // An element that is not an object, or fails the checks, is skipped on its own; the others
        // are kept.
        if (std::optional<FacebookFriend> friendRecord = FacebookFriend::CreateFromDictionary(element.AsObject()))
            m_friends.push_back(std::move(*friendRecord));
    }
}

bool FacebookManager::RequestPermissions(const std::vector<std::string>& permissions, Callback callback)
{
    if (!IsLoggedIn())
        return false;
    std::string wanted;
    // With "email" already granted, asking for "email", "a" and "b" gives "a,b". If everything is
    // granted the text is empty, and the request is queued all the same.
    for (const std::string& permission : permissions) {
        if (std::find(m_grantedPermissions.begin(), m_grantedPermissions.end(), permission) != m_grantedPermissions.end())
            continue;
        wanted += (wanted.empty() ? "" : ",") + permission;
    }
    std::weak_ptr<bool> alive = m_alive;
    Queue(std::make_shared<FacebookPermissionsRequest>(
        std::move(wanted), [this, alive, callback = std::move(callback)](FacebookRequest* request) {
            // Updates the lists before the caller's callback runs, which can therefore read the
            // new permissions.
            if (!alive.expired())
                OnPermissionsCompleted(request);
            if (callback)
                callback(request);
        }));
    return true;
}

void FacebookManager::OnPermissionsCompleted(FacebookRequest* request)
{
    if (request == nullptr || !request->Result() || request->Result()->HasError())
        return;
    const Core::JSONValue answer = Core::JSON::Deserialise(request->Result()->RawResult);
    const Core::JSONObject* object = answer.AsObject();
    std::vector<std::string> granted;
    std::vector<std::string> declined;
    // Parsed into local lists, so an answer of the wrong shape leaves the stored permissions as
    // they were.
    if (object != nullptr && FacebookHelpers::ParsePermissions(*object, granted, declined))
        SetPermissions(std::move(granted), std::move(declined));
}

bool FacebookManager::API(const std::string& endpoint, HttpMethod method, const FacebookFields& fields, Callback callback)
{
    if (!IsLoggedIn())
        return false;
    Queue(std::make_shared<FacebookAPIRequest>(endpoint, method, fields, std::move(callback)));
    return true;
}

bool FacebookManager::API(const std::string& endpoint, HttpMethod method, const FacebookForm& form, Callback callback)
{
    if (!IsLoggedIn())
        return false;
    Queue(std::make_shared<FacebookAPIRequest>(endpoint, method, form, std::move(callback)));
    return true;
}

bool FacebookManager::AppRequest(const FacebookAppRequestConfig& config, Callback callback)
{
    if (!IsLoggedIn())
        return false;
    // The limits are inclusive and count UTF-16 units: 30 emoji of two units each make 60 and pass
    // as a message, 31 make 62 and are refused.
    if (!config.Message || Utf16Length(*config.Message) > c_appRequestMessageLimit || !config.Data ||
        Utf16Length(*config.Data) > c_appRequestDataLimit)
        return false;
    Queue(std::make_shared<FacebookAppRequest>(config, std::move(callback)));
    return true;
}

bool FacebookManager::Feed(const FacebookFeedConfig& config, Callback callback)
{
    if (!IsLoggedIn())
        return false;
    Queue(std::make_shared<FacebookFeedRequest>(config, std::move(callback)));
    return true;
}

namespace {

// Takes its arguments by value because it outlives the call that starts it: they must survive the
// wait. The manager is held by handle, since it may be destroyed in the meantime.
Engine::Task CaptureAndPost(Engine::Handle<FacebookManager> manager, std::string imageName, std::string message,
                            std::optional<FacebookManager::ScreenRect> screenRect,
                            std::function<void()> onScreenshotTaken, FacebookManager::Callback onComplete)
{
    // Waits until the frame is drawn, so that the output read below is the finished picture.
    co_await Engine::WaitForEndOfFrame();
    Engine::Renderer* renderer = Engine::Renderer::Current();
    std::optional<Engine::PixelImage> frame = renderer != nullptr ? renderer->ReadOutput(3) : std::nullopt;
    if (!frame || frame->Empty()) {
        Engine::Console::Warning("Social: no frame to capture for the photo");
        co_return;
    }
    FacebookManager::ScreenRect rect = screenRect.value_or(FacebookManager::ScreenRect{0, 0, frame->width, frame->height});
    // The corner is clamped first, because the size limits depend on it and must not be negative.
    // In a 100 by 80 frame, x 90, y -5, width 30, height 20 becomes x 90, y 0, width 10, height
    // 20: moving the corner does not shorten the height.
    rect.x = std::clamp(rect.x, 0, frame->width);
    rect.y = std::clamp(rect.y, 0, frame->height);
    rect.width = std::clamp(rect.width, 0, frame->width - rect.x);
    rect.height = std::clamp(rect.height, 0, frame->height - rect.y);
    Engine::PixelImage picture;
    picture.width = rect.width;
    picture.height = rect.height;
    picture.channels = 3;
    picture.pixels.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 3);
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        // Rows are packed with three values per pixel: in a frame 100 wide, x 90 and y 2 start at
        // (2 * 100 + 90) * 3 = 870. The cast keeps the product out of int range limits.
        const auto row = frame->pixels.begin() + (static_cast<std::ptrdiff_t>(y) * frame->width + rect.x) * 3;
        picture.pixels.insert(picture.pixels.end(), row, row + static_cast<std::ptrdiff_t>(rect.width) * 3);
    }
    std::optional<std::vector<std::uint8_t>> png = picture.Encode(Engine::ImageEncoding::Png);
    if (!png) {
        Engine::Console::Warning("Social: the captured photo could not be encoded");
        co_return;
    }
    FacebookForm form;
    form.AddBinaryData("image", std::move(*png), std::move(imageName), "image/png");
    form.AddField("message", std::move(message));
    // API checks the login again, as it may have ended during the wait. If it refuses, or the
    // manager is gone, nothing is posted and onComplete is dropped.
    if (FacebookManager* live = manager.Get())
        live->API(FacebookManager::c_photosQuery, HttpMethod::POST, form, std::move(onComplete));
    // Runs whether or not the post was queued, but not after the early returns above.
    if (onScreenshotTaken)
        onScreenshotTaken();
}

} // namespace

bool FacebookManager::TakeScreenShotAndSendToFacebook(std::string imageName, std::string message,
                                                      std::optional<ScreenRect> screenRect,
                                                      std::function<void()> onScreenshotTaken, Callback onComplete)
{
    if (!IsLoggedIn())
        return false;
    // True means only that the capture was started; a later failure to read or encode the frame is
    // just logged.
    StartCoroutine(CaptureAndPost(Engine::Handle<FacebookManager>(*this), std::move(imageName), std::move(message),
                                  screenRect, std::move(onScreenshotTaken), std::move(onComplete)));
    return true;
}

} // namespace Quendle::Social
