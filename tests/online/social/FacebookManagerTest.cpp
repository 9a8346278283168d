/*
 * Drives the FacebookManager state machine one Step at a time against a scripted SDK, then
 * compares its states, callbacks, SDK calls and stored data with what is expected. Answers are put
 * into the SDK's graph map under their query text before the request is made. Callbacks and
 * manager events write to one shared log, so their relative order is tested too. Tests that need a
 * logged-in player call ReachLoggedIn first, which empties the log and the call list. The plain
 * tests exercise requests, answer readers and friends without the machine.
 */
#include "online/social/FacebookHelpers.h"
#include "online/social/FacebookManager.h"

#include "core/json/JSON.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "tests/online/social/ScriptedFacebookSdk.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

namespace Quendle::Social::Testing {
namespace {

// One permission is granted and one declined, so that both permission lists get an entry. The
// adjacent raw strings join into one JSON text.
constexpr const char* c_player = R"({"id":"1001","name":"Ann","picture":{"data":{"url":"http://127.0.0.1/p/1001.png"}},)"
                                 R"("permissions":{"data":[{"permission":"public_profile","status":"granted"},)"
                                 R"({"permission":"user_friends","status":"declined"}]}})";
// Has to match the query the manager sends character for character, because it is the key under
// which the scripted answer is looked up.
constexpr const char* c_friendsQuery = "/me/friends?fields=id,name,picture";

// Holds one manager, its scripted SDK and the log they report to. The manager belongs to its game
// object; m_manager only points to it.
class FacebookManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Engine::GameObject& object = Engine::GameObject::Create("Facebook Manager");
        // Kept inactive until the SDK, the permissions and the listeners are in place, so that
        // activation at the end finds the component fully set up.
        object.SetActive(false);
        m_manager = &object.AddComponent<FacebookManager>();
        m_manager->SetSdk(m_sdk);
        // The space after the comma is deliberate input: the SDK is asked for
        // "public_profile,user_friends" without it, as the expected calls of the login scenarios
        // show.
        m_manager->m_requiredPermissions = "public_profile, user_friends";
        m_manager->LoggedIn.Add([this] { m_log.push_back("LoggedIn"); });
        m_manager->LoginFailed.Add([this] { m_log.push_back("LoginFailed"); });
        m_manager->LoginInvalidated.Add([this](const std::string& token) { m_log.push_back("LoginInvalidated " + token); });
        object.SetActive(true);
    }

    // A callback that notes how its request ended: "NAME none", "NAME ok" or "NAME errored".
    FacebookRequest::Callback Note(std::string name)
    {
        return [this, name](FacebookRequest* request) {
            // A null request means the caller was answered at once and nothing was queued. It is
            // tested first because the other two outcomes are read from the request itself.
            m_log.push_back(name + (request == nullptr ? " none" : request->IsErrored() ? " errored" : " ok"));
        };
    }

    // The machine in LoggedIn with the player's data, answers back to the next frame.
    void ReachLoggedIn()
    {
        // Answers inside the call, together with an SDK that is already initialised and logged in,
        // bring the machine to LoggedIn within a few steps and without an SDK login.
        m_sdk->timing = ScriptedFacebookSdk::Timing::InCall;
        m_sdk->initialised = true;
        m_sdk->loggedIn = true;
        m_sdk->graph[FacebookManager::c_getCoreDataQuery] = {"", c_player};
        m_manager->Login();
        // Three steps at most, so a machine that gets stuck fails the assertion below instead of
        // looping forever. The state name is asserted as well because IsLoggedIn is also true in
        // CheckToken.
        for (int frame = 0; frame < 3 && !m_manager->IsLoggedIn(); ++frame)
            m_manager->Step();
        ASSERT_EQ(m_manager->CurrentStateName(), "LoggedIn");
        m_sdk->timing = ScriptedFacebookSdk::Timing::NextFrame;
        // Drops what the login itself left behind, so later comparisons see only the calls and log
        // lines of the test.
        m_sdk->calls.clear();
        m_log.clear();
    }

    // Declared before the runtime because members are initialised in this order and the runtime
    // takes the clock.
    std::shared_ptr<Engine::VirtualClock> m_clock = std::make_shared<Engine::VirtualClock>();
    Engine::Runtime m_runtime{m_clock};
    std::shared_ptr<ScriptedFacebookSdk> m_sdk = std::make_shared<ScriptedFacebookSdk>();
    FacebookManager* m_manager = nullptr;
    std::vector<std::string> m_log;
};

// The machine frame by frame: before each frame an action, after it the state.
struct Frame {
    std::function<void(FacebookManagerTest&)> before;
    const char* state;
};

// One row of the login table. The setup shapes the SDK before the first frame; log and calls are
// the complete expected sequences, compared once after the last frame.
struct Scenario {
    // Becomes part of the gtest name, so it must be unique and contain only letters, digits or
    // underscores.
    const char* name;
    std::function<void(ScriptedFacebookSdk&)> setup;
    std::vector<Frame> frames;
    std::vector<std::string> log;
    std::vector<std::string> calls;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Scenario.
// Without it a failing case would print the parameter as raw bytes.
void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.name;
}

// The frame actions are free lambdas that receive the base fixture and cannot reach its protected
// members, so this class opens up the manager, the SDK and Note.
class FacebookLoginMachine : public FacebookManagerTest, public testing::WithParamInterface<Scenario> {
public:
    FacebookManager& Manager() { return *m_manager; }
    ScriptedFacebookSdk& Sdk() { return *m_sdk; }
    using FacebookManagerTest::Note;
};

const auto c_nothing = [](FacebookManagerTest&) {};
const auto c_login = [](FacebookManagerTest& test) {
    // The cast down is valid because the actions are run only from the parameterised test, which
    // passes itself.
    auto& self = static_cast<FacebookLoginMachine&>(test);
    self.Manager().Login(self.Note("login"));
};

TEST_P(FacebookLoginMachine, MovesFrameByFrame)
{
    const Scenario& scenario = GetParam();
    scenario.setup(*m_sdk);
    for (std::size_t i = 0; i < scenario.frames.size(); ++i) {
        // The action comes before the step, so a login made in frame 0 is already queued when the
        // machine first moves.
        scenario.frames[i].before(*this);
        m_manager->Step();
        EXPECT_EQ(m_manager->CurrentStateName(), scenario.frames[i].state) << "after frame " << i;
    }
    EXPECT_EQ(m_log, scenario.log);
    EXPECT_EQ(m_sdk->calls, scenario.calls);
    // Nothing may remain queued at the end, even in scenarios where a login fails.
    EXPECT_EQ(m_manager->ActiveRequestCount(), 0u);
}

// The cold login shows the pace: each frame moves on by one state, from DoInit through
// InitialisedNotLoggedIn, DoLogin and GetData to LoggedIn. The last state is listed twice because
// a waiting login is answered when that state itself steps, one frame after it was reached.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, FacebookLoginMachine,
    testing::Values(
        Scenario{"ColdLoginInitialisesLogsInAndFetchesThePlayer",
                 [](ScriptedFacebookSdk& sdk) { sdk.graph[FacebookManager::c_getCoreDataQuery] = {"", c_player}; },
                 {{c_login, "DoInit"},
                  {c_nothing, "InitialisedNotLoggedIn"},
                  {c_nothing, "DoLogin"},
                  {c_nothing, "GetData"},
                  {c_nothing, "LoggedIn"},
                  {c_nothing, "LoggedIn"}},
                 {"login ok", "LoggedIn"},
                 {"Init", "ActivateApp", "Login public_profile,user_friends", "GET /me?fields=id,name,picture,permissions"}},
        Scenario{"ACancelledLoginFailsTheRequestAndRestsWithoutLoggingOut",
                 [](ScriptedFacebookSdk& sdk) {
                     // With the SDK already initialised the machine passes DoInit by, so the first
                     // frame ends in InitialisedNotLoggedIn and no "Init" is among the calls.
                     sdk.initialised = true;
                     // An answer is an error text followed by the raw body; an empty error text
                     // means success. Here the login fails, and the line below keeps the SDK
                     // logged out as well.
                     sdk.loginAnswer = {"cancelled", "{}"};
                     sdk.loginLogsIn = false;
                 },
                 {{c_login, "InitialisedNotLoggedIn"},
                  {c_nothing, "DoLogin"},
                  {c_nothing, "InitialisedNotLoggedIn"},
                  {c_nothing, "InitialisedNotLoggedIn"}},
                 {"login errored", "LoginFailed"},
                 {"ActivateApp", "Login public_profile,user_friends"}},
        Scenario{"ALoginHeldAtInitFetchesThePlayerWithoutAnyLoginRequest",
                 [](ScriptedFacebookSdk& sdk) {
                     // The SDK already holds a login but is not initialised. After DoInit the
                     // machine goes straight to GetData, so no "Login" call appears. Initialise is
                     // given no callback, which leaves the event as the only log line.
                     sdk.loggedIn = true;
                     sdk.graph[FacebookManager::c_getCoreDataQuery] = {"", c_player};
                 },
                 {{[](FacebookManagerTest& test) { static_cast<FacebookLoginMachine&>(test).Manager().Initialise(); },
                   "DoInit"},
                  {c_nothing, "GetData"},
                  {c_nothing, "LoggedIn"},
                  {c_nothing, "LoggedIn"}},
                 {"LoggedIn"},
                 {"Init", "ActivateApp", "GET /me?fields=id,name,picture,permissions"}},
        Scenario{"AFailedPlayerFetchGoesBackAndTheNextLoginSkipsTheSdkLoginItHolds",
                 [](ScriptedFacebookSdk& sdk) {
                     sdk.initialised = true;
                     sdk.loggedIn = true;
                     // The fetch fails although the SDK is logged in. The waiting login ends as
                     // errored and the machine falls back, but unlike a cancelled login this
                     // raises no LoginFailed event.
                     sdk.graph[FacebookManager::c_getCoreDataQuery] = {"network down", ""};
                 },
                 {{c_login, "InitialisedNotLoggedIn"},
                  {c_nothing, "GetData"},
                  {c_nothing, "InitialisedNotLoggedIn"},
                  {[](FacebookManagerTest& test) {
                       auto& self = static_cast<FacebookLoginMachine&>(test);
                       // The good answer replaces the failing one before the second login. That
                       // login reaches GetData in the same frame, so the calls hold two fetches
                       // and no SDK login.
                       self.Sdk().graph[FacebookManager::c_getCoreDataQuery] = {"", c_player};
                       self.Manager().Login(self.Note("login"));
                   },
                   "GetData"},
                  {c_nothing, "LoggedIn"},
                  {c_nothing, "LoggedIn"}},
                 {"login errored", "login ok", "LoggedIn"},
                 {"ActivateApp", "GET /me?fields=id,name,picture,permissions", "GET /me?fields=id,name,picture,permissions"}},
        Scenario{"AnswersInsideTheCallSwitchSeveralTimesInOneFrame",
                 [](ScriptedFacebookSdk& sdk) {
                     // Same SDK calls as the cold login, but three frames instead of six. The
                     // first frame runs through the initialisation, and the second passes the
                     // login and the fetch on its way to LoggedIn.
                     sdk.timing = ScriptedFacebookSdk::Timing::InCall;
                     sdk.graph[FacebookManager::c_getCoreDataQuery] = {"", c_player};
                 },
                 // The state reached last does not step in its frame: the queued login waits a frame.
                 {{c_login, "InitialisedNotLoggedIn"}, {c_nothing, "LoggedIn"}, {c_nothing, "LoggedIn"}},
                 {"login ok", "LoggedIn"},
                 {"Init", "ActivateApp", "Login public_profile,user_friends", "GET /me?fields=id,name,picture,permissions"}}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// The picture address comes from the nested picture.data.url, and each permission goes to the list
// that matches its status.
TEST_F(FacebookManagerTest, ThePlayerDataIsStoredFromTheFullQueryOnly)
{
    ReachLoggedIn();
    EXPECT_EQ(m_manager->UserFBID(), "1001");
    EXPECT_EQ(m_manager->UserName(), "Ann");
    EXPECT_EQ(m_manager->UserPicture(), "http://127.0.0.1/p/1001.png");
    EXPECT_EQ(m_manager->UserGrantedPermissions(), std::vector<std::string>{"public_profile"});
    EXPECT_EQ(m_manager->UserDeclinedPermissions(), std::vector<std::string>{"user_friends"});
}

TEST_F(FacebookManagerTest, AnAnswerWithoutASocialIdOrNotAnObjectStoresNothingAndStillLogsIn)
{
    // In turn: no id, an id with characters other than digits, an id that is a number instead of a
    // string, an array instead of an object, and text that is not JSON. A usable name is dropped
    // along with a bad id. The login still succeeds, so being in LoggedIn does not promise that
    // UserFBID is filled.
    for (const char* answer : {R"({"name":"Ann"})", R"({"id":"../1","name":"Mallory"})", R"({"id":7,"name":"Ann"})",
                               R"(["id"])", "not json"}) {
        // A new manager and SDK for each answer, so that data stored for one cannot show up in the
        // next.
        Engine::GameObject& object = Engine::GameObject::Create("Another Facebook Manager");
        object.SetActive(false);
        auto& manager = object.AddComponent<FacebookManager>();
        auto sdk = std::make_shared<ScriptedFacebookSdk>();
        sdk->timing = ScriptedFacebookSdk::Timing::InCall;
        sdk->initialised = true;
        sdk->loggedIn = true;
        sdk->graph[FacebookManager::c_getCoreDataQuery] = {"", answer};
        manager.SetSdk(sdk);
        object.SetActive(true);
        manager.Login();
        manager.Step();
        manager.Step();
        EXPECT_EQ(manager.CurrentStateName(), "LoggedIn") << answer;
        EXPECT_EQ(manager.UserFBID(), "") << answer;
        EXPECT_EQ(manager.UserName(), "") << answer;
    }
}

TEST_F(FacebookManagerTest, CallersAreAnsweredAtOnceWhenAlreadyInitialisedOrLoggedInAndNothingIsQueued)
{
    m_sdk->initialised = true;
    // The callback runs inside the call and gets a null request, which Note logs as "none". No
    // step is needed.
    m_manager->Initialise(Note("init"));
    EXPECT_EQ(m_log, std::vector<std::string>{"init none"});
    EXPECT_EQ(m_manager->ActiveRequestCount(), 0u);
    // Also empties the log, so the "init none" line does not appear in the comparisons below.
    ReachLoggedIn();
    m_manager->Login(Note("login"));
    EXPECT_EQ(m_log, std::vector<std::string>{"login none"});
    m_manager->Step();
    m_manager->Step();
    EXPECT_EQ(m_log, std::vector<std::string>{"login none"}) << "the callback runs once";
}

TEST_F(FacebookManagerTest, AFailingRequestLeadsToTheTokenCheckWhichReturnsWhenTheTokenStillWorks)
{
    ReachLoggedIn();
    // Only the friends query is made to fail. The token check and the scores query are left
    // unscripted, and the scripted SDK answers those without an error.
    m_sdk->graph[c_friendsQuery] = {"server busy", ""};
    ASSERT_TRUE(m_manager->RequestFriends(Note("friends")));
    // The first step sends the query and the second receives the error. Only that answer moves the
    // machine to CheckToken.
    m_manager->Step();
    EXPECT_EQ(m_manager->CurrentStateName(), "LoggedIn");
    m_manager->Step();
    EXPECT_EQ(m_manager->CurrentStateName(), "CheckToken");
    // The login still counts as valid during the check, which is why API accepts the next request
    // instead of refusing it.
    EXPECT_TRUE(m_manager->IsLoggedIn());
    // Queued during the check, begun only once LoggedIn is back.
    ASSERT_TRUE(m_manager->API("/me/scores", HttpMethod::GET, FacebookFields{}, Note("scores")));
    m_manager->Step();
    EXPECT_EQ(m_manager->CurrentStateName(), "LoggedIn");
    // Only the failed query and the check have been sent so far; the scores request is still
    // waiting.
    EXPECT_EQ(m_sdk->calls, (std::vector<std::string>{"GET /me/friends?fields=id,name,picture", "GET /me?fields=id"}));
    m_manager->Step();
    m_manager->Step();
    EXPECT_EQ(m_sdk->calls.back(), "GET /me/scores");
    // LoggedIn is raised again on the way back from a passed check, so a listener can hear it more
    // than once for a single login.
    EXPECT_EQ(m_log, (std::vector<std::string>{"friends errored", "LoggedIn", "scores ok"}));
}

TEST_F(FacebookManagerTest, AFailedTokenCheckInvalidatesTheLoginLogsOutAndFailsWhatWaits)
{
    ReachLoggedIn();
    m_sdk->graph[c_friendsQuery] = {"token expired", ""};
    // The check fails too, so the token is treated as lost and not merely the one request.
    m_sdk->graph[FacebookManager::c_checkAuthDataQuery] = {"token expired", ""};
    m_manager->RequestFriends(Note("friends"));
    m_manager->Step();
    m_manager->Step();
    ASSERT_EQ(m_manager->CurrentStateName(), "CheckToken");
    // Accepted because the player still counts as logged in during the check, but it waits there
    // and ends as errored once the check fails.
    m_manager->Feed(FacebookFeedConfig{}, Note("feed"));
    m_manager->Step();
    EXPECT_EQ(m_manager->CurrentStateName(), "InitialisedNotLoggedIn");
    m_manager->Step();
    EXPECT_FALSE(m_manager->IsLoggedIn());
    // Order matters here: the request that started the check fails first, then listeners learn
    // which token was lost, and then the waiting request is failed.
    EXPECT_EQ(m_log, (std::vector<std::string>{"friends errored", "LoginInvalidated token-1", "feed errored"}));
    // The SDK has to be logged out too. If it still held its login, the next Login would go
    // straight to GetData without asking for a new one.
    EXPECT_EQ(m_sdk->calls.back(), "LogOut");
    EXPECT_FALSE(m_sdk->loggedIn);
    EXPECT_EQ(m_manager->ActiveRequestCount(), 0u);
}

TEST(FacebookRequest, ErrorCodesAndCompletion)
{
    struct Case {
        std::int32_t code;
        std::optional<FacebookRequestError> error;
        bool errored;
    };
    // Errors begin at 400: 399 gives no error at all. 400, 403 and 1001 have their own values,
    // while other codes from 400 upwards, such as 500 and 1000, come out as Unknown.
    for (const Case& c : {Case{400, FacebookRequestError::BadRequest, true}, Case{403, FacebookRequestError::Forbidden, true},
                          Case{1001, FacebookRequestError::LoginInvalidated, true},
                          Case{1000, FacebookRequestError::Unknown, true}, Case{500, FacebookRequestError::Unknown, true},
                          Case{399, std::nullopt, false}}) {
        FacebookRequest request(FacebookRequest::RequestType::Graph, {});
        request.SetErrorCode(c.code);
        EXPECT_EQ(request.ErrorCode(), c.code);
        EXPECT_EQ(request.RequestError(), c.error) << c.code;
        EXPECT_EQ(request.IsErrored(), c.errored) << c.code;
    }
    int calls = 0;
    FacebookRequest request(FacebookRequest::RequestType::Login, [&calls](FacebookRequest*) { ++calls; });
    auto failed = std::make_shared<FacebookResult>();
    failed->Error = "cancelled";
    failed->RawResult = R"({"access_token":"secret"})";
    // The first completion settles the request. The two that follow change neither the result nor
    // the outcome, and the callback is not run again.
    request.Complete(failed);
    request.Complete(nullptr);
    request.CompleteAsFailure();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(request.IsErrored());
    // The result carried an error text but no code, and such a failure is reported as BadRequest.
    EXPECT_EQ(request.RequestError(), FacebookRequestError::BadRequest);
    EXPECT_EQ(request.Result(), failed);
    // The text form never carries the answer itself.
    EXPECT_EQ(request.ToString().find("secret"), std::string::npos) << request.ToString();
}

TEST(FacebookHelpers, ReadersOfAnswers)
{
    const auto parse = [](const char* text) { return Core::JSON::Deserialise(text); };
    struct Member {
        const char* json;
        const char* expected; // nullptr: none
    };
    // The first object has no "picture" level and its url is still found. The second has a string
    // where an object is needed, which ends the search with nothing. The value is returned
    // whatever its type, so the number 5 comes back as well.
    for (const Member& c : {Member{R"({"data":{"url":"x"}})", "\"x\""}, Member{R"({"picture":"str"})", nullptr},
                            Member{R"({"picture":{"data":{"url":5}}})", "5"},
                            Member{R"({"picture":{"data":{"url":"y"}}})", "\"y\""}}) {
        const Core::JSONValue value = parse(c.json);
        // The pointer leads into the parsed value, so that value must live as long as the pointer
        // is used.
        const Core::JSONValue* found = FacebookHelpers::GetMemberFromSubTree(*value.AsObject(), {"picture", "data", "url"});
        if (c.expected == nullptr) {
            EXPECT_EQ(found, nullptr) << c.json;
        } else {
            ASSERT_NE(found, nullptr) << c.json;
            // Compared as JSON text, which tells the string "5" from the number 5.
            EXPECT_EQ(Core::JSON::Serialise(*found).value_or(""), c.expected) << c.json;
        }
    }

    struct Permissions {
        const char* json;
        bool parses;
        std::vector<std::string> granted, declined;
    };
    // An empty list, an object in place of the list, or a single entry without a status makes the
    // whole answer fail, even when its other entries are good. In the last case "expired" goes
    // into neither list and an entry whose permission is a number is passed over.
    for (const Permissions& c : {
             Permissions{R"({"data":[]})", false, {}, {}},
             Permissions{R"({"data":{}})", false, {}, {}},
             Permissions{R"({"data":[{"permission":"a"},{"permission":"b","status":"granted"}]})", false, {}, {}},
             Permissions{R"({"data":[{"permission":"a","status":"granted"},{"permission":"b","status":"declined"},)"
                         R"({"permission":"c","status":"expired"},{"permission":7,"status":"granted"}]})",
                         true,
                         {"a"},
                         {"b"}},
         }) {
        // Both lists start with "old" to show that success replaces their contents and failure
        // leaves them untouched.
        std::vector<std::string> granted{"old"}, declined{"old"};
        const Core::JSONValue value = parse(c.json);
        EXPECT_EQ(FacebookHelpers::ParsePermissions(*value.AsObject(), granted, declined), c.parses) << c.json;
        EXPECT_EQ(granted, c.parses ? c.granted : std::vector<std::string>{"old"}) << c.json;
        EXPECT_EQ(declined, c.parses ? c.declined : std::vector<std::string>{"old"}) << c.json;
    }
    // Spaces around a name are cut off and empty parts dropped, so the two trailing commas add
    // nothing.
    EXPECT_EQ(FacebookHelpers::SplitPermissions(" public_profile , user_friends,,"),
              (std::vector<std::string>{"public_profile", "user_friends"}));
    EXPECT_TRUE(FacebookHelpers::SplitPermissions("").empty());
}

TEST(FacebookFriend, MadeFromOneElementOfTheFriendsAnswer)
{
    struct Case {
        const char* json;
        std::optional<std::string> name; // none: no friend
        std::optional<std::string> picture;
    };
    // The id is required and must be a string of digits; the one with 21 digits is refused. A
    // missing name becomes an empty string, but a name of the wrong type rejects the friend. The
    // picture may be absent.
    for (const Case& c : {
             Case{R"({"id":"42","name":"Bob","picture":{"data":{"url":"http://h/p.png"}}})", "Bob", "http://h/p.png"},
             Case{R"({"id":"42"})", "", std::nullopt},
             Case{R"({"id":"42","name":5})", std::nullopt, std::nullopt},
             Case{R"({"name":"Bob"})", std::nullopt, std::nullopt},
             Case{R"({"id":42,"name":"Bob"})", std::nullopt, std::nullopt},
             Case{R"({"id":"../42","name":"Bob"})", std::nullopt, std::nullopt},
             Case{R"({"id":"123456789012345678901","name":"Bob"})", std::nullopt, std::nullopt},
         }) {
        const Core::JSONValue value = Core::JSON::Deserialise(c.json);
        const std::optional<FacebookFriend> made = FacebookFriend::CreateFromDictionary(value.AsObject());
        // Asserted before the friend is read, since the expected name is dereferenced along with
        // it.
        ASSERT_EQ(made.has_value(), c.name.has_value()) << c.json;
        if (made) {
            EXPECT_EQ(made->ID, "42");
            EXPECT_EQ(made->Name, *c.name);
            EXPECT_EQ(made->PictureURL, c.picture);
        }
    }
    EXPECT_FALSE(FacebookFriend::CreateFromDictionary(nullptr));
}

// Each entry point returns false before the login, queues nothing and does not run its callback,
// so the return value is the caller's only notice. The step at the end shows that no late answer
// follows.
TEST_F(FacebookManagerTest, EntryPointsRefuseUnlessLoggedIn)
{
    const FacebookAppRequestConfig invite("COME PLAY!", {}, {}, {}, std::nullopt, "", "COME PLAY!");
    EXPECT_FALSE(m_manager->RequestFriends(Note("x")));
    EXPECT_FALSE(m_manager->RequestPermissions({"email"}, Note("x")));
    EXPECT_FALSE(m_manager->API("/me", HttpMethod::GET, FacebookFields{}, Note("x")));
    EXPECT_FALSE(m_manager->API("/me/photos", HttpMethod::POST, FacebookForm{}, Note("x")));
    EXPECT_FALSE(m_manager->AppRequest(invite, Note("x")));
    EXPECT_FALSE(m_manager->Feed(FacebookFeedConfig{}, Note("x")));
    EXPECT_FALSE(m_manager->TakeScreenShotAndSendToFacebook("Zindle.png", "m", std::nullopt, {}, Note("x")));
    EXPECT_EQ(m_manager->ActiveRequestCount(), 0u);
    m_manager->Step();
    EXPECT_TRUE(m_log.empty());
}

TEST_F(FacebookManagerTest, AppRequestLimitsTheMessageAndTheData)
{
    ReachLoggedIn();
    struct Case {
        std::string message;
        std::string data;
        bool accepted;
    };
    // Characters, not bytes: "ñ" is one.
    for (const Case& c : {Case{std::string(60, 'm'), "", true}, Case{std::string(61, 'm'), "", false},
                          Case{"hi", std::string(255, 'd'), true}, Case{"hi", std::string(256, 'd'), false},
                          Case{[] {
                                   std::string text;
                                   // The two bytes are one character in UTF-8, so the text is 120
                                   // bytes long but counts as 60 and is accepted.
                                   for (int i = 0; i < 60; ++i)
                                       text += "\xc3\xb1";
                                   return text;
                               }(),
                               "", true}}) {
        const FacebookAppRequestConfig config(c.message, {}, {}, {}, std::nullopt, c.data, "title");
        EXPECT_EQ(m_manager->AppRequest(config, {}), c.accepted) << c.message.size() << " " << c.data.size();
    }
    FacebookAppRequestConfig missing("hi", {}, {}, {}, std::nullopt, "", "title");
    // Data is optional in the type, yet required here: an empty string passes, as the first case
    // shows, while an absent value is refused.
    missing.Data.reset();
    EXPECT_FALSE(m_manager->AppRequest(missing, {}));
    m_manager->Step();
    EXPECT_EQ(m_sdk->lastAppRequest.shape, FacebookAppRequestDialog::Shape::UnTyped);
    // Several accepted requests were queued above. They share one title, so it does not matter
    // which of them the SDK saw last.
    EXPECT_EQ(m_sdk->lastAppRequest.title, "title");
}

TEST_F(FacebookManagerTest, FriendsArePickedFromAGoodAnswerOnly)
{
    ReachLoggedIn();
    // The middle entry has no id and is skipped, so three entries give two friends. The last has
    // no name and keeps an empty one.
    m_sdk->graph[c_friendsQuery] = {"", R"({"data":[{"id":"7","name":"Bob","picture":{"data":{"url":"http://h/7.png"}}},)"
                                        R"({"name":"no id"},{"id":"8"}]})"};
    ASSERT_TRUE(m_manager->RequestFriends(Note("friends")));
    m_manager->Step();
    m_manager->Step();
    ASSERT_EQ(m_manager->Friends().size(), 2u);
    EXPECT_EQ(m_manager->Friends()[0].Name, "Bob");
    EXPECT_EQ(m_manager->Friends()[0].PictureURL, "http://h/7.png");
    EXPECT_EQ(m_manager->Friends()[1].Name, "");

    // An object instead of a list. The two friends from the first answer stay, and the request
    // still ends as ok because the SDK reported no error.
    m_sdk->graph[c_friendsQuery] = {"", R"({"data":{"id":"9"}})"};
    ASSERT_TRUE(m_manager->RequestFriends(Note("friends")));
    m_manager->Step();
    m_manager->Step();
    EXPECT_EQ(m_manager->Friends().size(), 2u) << "a data member that is no list changes nothing";
    EXPECT_EQ(m_log, (std::vector<std::string>{"friends ok", "friends ok"}));
}

TEST_F(FacebookManagerTest, PermissionRequestsAskOnlyForWhatIsMissingThenReadThePermissions)
{
    ReachLoggedIn();
    m_sdk->graph["/me/permissions"] = {"", R"({"data":[{"permission":"public_profile","status":"granted"},)"
                                           R"({"permission":"email","status":"granted"}]})"};
    // public_profile is already granted, so only the other two are asked for. The second request
    // has nothing missing and still goes through an SDK login, with an empty list.
    ASSERT_TRUE(m_manager->RequestPermissions({"public_profile", "email", "user_birthday"}, Note("more")));
    ASSERT_TRUE(m_manager->RequestPermissions({"public_profile"}, Note("none")));
    for (int frame = 0; frame < 4; ++frame)
        m_manager->Step();
    // Both logins come before both reads because the two requests run side by side, each moving on
    // when its own answer arrives.
    EXPECT_EQ(m_sdk->calls, (std::vector<std::string>{"Login email,user_birthday", "Login ", "GET /me/permissions",
                                                      "GET /me/permissions"}));
    EXPECT_EQ(m_manager->UserGrantedPermissions(), (std::vector<std::string>{"public_profile", "email"}));
    // user_friends was declined at login, but the new answer does not mention it, so reading the
    // permissions replaces the old lists instead of adding to them. user_birthday is missing from
    // that answer too, and the request still ends as ok.
    EXPECT_TRUE(m_manager->UserDeclinedPermissions().empty());
    EXPECT_EQ(m_log, (std::vector<std::string>{"more ok", "none ok"}));
}

TEST_F(FacebookManagerTest, FeedPostsSendTheirLinksAsWebAddresses)
{
    ReachLoggedIn();
    FacebookFeedConfig config;
    config.Link = "zindle.example/play";
    config.PictureURL = "https://zindle.example/p.png";
    config.LinkName = "Zindle";
    config.ActionName = "not sent";
    ASSERT_TRUE(m_manager->Feed(config, Note("feed")));
    m_manager->Step();
    m_manager->Step();
    EXPECT_EQ(m_sdk->lastFeed.link, "https://zindle.example/play");
    EXPECT_EQ(m_sdk->lastFeed.picture, "https://zindle.example/p.png");
    EXPECT_EQ(m_sdk->lastFeed.linkName, "Zindle");
    EXPECT_EQ(m_log, std::vector<std::string>{"feed ok"});
}

} // namespace
} // namespace Quendle::Social::Testing
