/*
 * Gives the game a social network sign-in and graph calls on the desktop by talking to a server
 * over HTTP. Signing in asks the player first, then trades the account name for an access token,
 * which Send attaches to the later graph calls. Nothing answers on the spot: requests wait in
 * m_pending and other answers in m_callbacks, and DeliverCallbacks has to be called each frame to
 * hand them out. The token and the last account are kept in a sealed session file that Init loads
 * and that SignIn and LogOut rewrite.
 */
#include "online/social/DesktopFacebookSdk.h"

#include "backend/transport/ServerAddress.h"
#include "core/json/JSON.h"
#include "core/platform/AlertView.h"
#include "engine/core/Console.h"
#include "engine/core/GameObject.h"
#include "engine/platform/FileSystem.h"
#include "online/profile/LoginTokenProtector.h"
#include "online/social/FacebookFriend.h"

#include <openssl/rand.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Quendle::Social {

namespace {

constexpr double c_timeoutSeconds = 20.0;
constexpr const char* c_unreachable = "The social network cannot be reached";

// Wall clock seconds since 1970, because the result is compared with the server's expires_at,
// which also has to stay meaningful after a restart.
std::int64_t Now()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// Returns the address ready for use, or an empty string when it is refused; an empty m_baseUrl is
// how the rest of the class knows that the network is off.
std::string AcceptedBase(std::string url)
{
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    const std::optional<Corvane::ServerAddress::Parts> parts = Corvane::ServerAddress::Parse(url);
    if (!parts)
        return {};
    // Plain http is accepted only for this machine, since the access token travels in a request
    // header and would be readable on a network.
    if (parts->scheme == "https" || (parts->scheme == "http" && Corvane::ServerAddress::IsLoopbackHost(parts->host)))
        return url;
    return {};
}

Core::JSONValue TextList(const std::vector<std::string>& texts)
{
    Core::JSONArray list;
    for (const std::string& text : texts)
        list.emplace_back(text);
    return Core::JSONValue(std::move(list));
}

// Falls back to an empty object when the text cannot be made, so the request still carries valid
// JSON.
std::vector<std::uint8_t> JsonBytes(const Core::JSONObject& object)
{
    const std::optional<std::string> text = Core::JSON::Serialise(Core::JSONValue(object));
    const std::string body = text.value_or("{}");
    return std::vector<std::uint8_t>(body.begin(), body.end());
}

// Null both when the member is absent and when it is not text. The pointer leads into the object,
// so it must not be used after the object is gone.
const std::string* TextMember(const Core::JSONObject& object, std::string_view key)
{
    const Core::JSONValue* value = object.Find(key);
    return value != nullptr ? value->AsString() : nullptr;
}

} // namespace

// The open sign-in question: its dialog and what to do with the answer.
struct DesktopFacebookSdk::Dialog {
    // A handle and not a pointer, as the object may be destroyed elsewhere first; Get is tested
    // before each use.
    Engine::Handle<Engine::GameObject> object;
    std::unique_ptr<Core::AlertView> view;
    // Empty once a button was pressed, which is how DeliverCallbacks sees that the dialog can go.
    std::function<void(bool)> answer;
    // Set once the dialog has been seen on screen. Without it, a dialog that is not visible yet
    // would look like one that was put away.
    bool shown = false;
};

// AcceptedBase gets a copy of baseUrl, because the warning below still has to print the refused
// address.
DesktopFacebookSdk::DesktopFacebookSdk(std::string baseUrl, std::filesystem::path sessionFolder, Consent consent)
    : m_baseUrl(AcceptedBase(baseUrl)), m_sessionFolder(std::move(sessionFolder)), m_consent(std::move(consent))
{
    if (m_baseUrl.empty())
        Engine::Console::Warning("Social: the address " + baseUrl + " is not https or on this machine; signing in is off");
}

// Removes a dialog that is still open. Its answer and the callbacks still queued are dropped
// without being called.
DesktopFacebookSdk::~DesktopFacebookSdk()
{
    if (m_dialog) {
        if (Engine::GameObject* object = m_dialog->object.Get())
            Engine::Destroy(*object);
    }
}

// An empty string switches the override off again, since Account tests for empty.
void DesktopFacebookSdk::SetAccountOverride(std::string account)
{
    s_accountOverride = std::move(account);
}

std::string DesktopFacebookSdk::DesktopUserName()
{
    if (const passwd* user = ::getpwuid(::getuid())) {
        std::string gecos = user->pw_gecos != nullptr ? user->pw_gecos : "";
        // The field can hold several parts split by commas and only the first is the name: "Player
        // One,Room 2" gives "Player One". Without a comma, find returns npos and the whole text is
        // kept.
        gecos = gecos.substr(0, gecos.find(','));
        if (!gecos.empty())
            return gecos;
        if (user->pw_name != nullptr && user->pw_name[0] != '\0')
            return user->pw_name;
    }
    if (const char* name = std::getenv("USER"); name != nullptr && name[0] != '\0')
        return name;
    return "Player";
}

// The first source that is not empty wins: the override, the environment variable, the account of
// the last sign-in, then the desktop user. The remembered account comes before the desktop name so
// that a returning player is offered the same one.
std::string DesktopFacebookSdk::Account() const
{
    if (!s_accountOverride.empty())
        return s_accountOverride;
    if (const char* fromEnvironment = std::getenv(c_accountVariable); fromEnvironment != nullptr && fromEnvironment[0] != '\0')
        return fromEnvironment;
    if (!m_lastAccount.empty())
        return m_lastAccount;
    return DesktopUserName();
}

// A held token is not enough: it must not have been refused by the server (a 401 in ResultOf) and
// its expiry must lie in the future.
bool DesktopFacebookSdk::IsLoggedIn() const
{
    return m_token && !m_refused && m_token->ExpirationTime > Now();
}

void DesktopFacebookSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)>)
{
    // Queued, so the completion callback runs from a later DeliverCallbacks and never inside Init
    // itself.
    Queue([this, onInitComplete = std::move(onInitComplete)] {
        // A second Init still reports completion but does not read the file again, which could
        // replace the sign-in in memory.
        if (!m_initialised)
            LoadSession();
        m_initialised = true;
        if (onInitComplete)
            onInitComplete();
    });
}

// Reports failures through the queue, so a caller never gets its callback before its own call has
// returned, just as with a real request.
void DesktopFacebookSdk::Fail(FacebookResultCallback callback, std::string error, bool cancelled)
{
    Queue([callback = std::move(callback), error = std::move(error), cancelled] {
        if (!callback)
            return;
        auto result = std::make_shared<FacebookResult>();
        result->Error = error;
        result->Cancelled = cancelled;
        callback(std::move(result));
    });
}

void DesktopFacebookSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                  FacebookResultCallback callback)
{
    if (m_baseUrl.empty()) {
        Fail(std::move(callback), c_unreachable);
        return;
    }
    // There is room for one question in m_dialog. A second would replace the first, whose caller
    // would then never be answered.
    if (m_dialog) {
        Fail(std::move(callback), "A sign-in is already being asked");
        return;
    }
    // Taken once, so the account named in the question is the one that is sent, even if Account
    // would give another by the time the player answers.
    const std::string account = Account();
    // The lambda is mutable because it moves the callback out, which means that an answer may be
    // given only once.
    AskConsent(account, [this, account, permissions, callback = std::move(callback)](bool yes) mutable {
        if (!yes) {
            Fail(std::move(callback), "The player cancelled the sign-in", true);
            return;
        }
        SignIn(account, permissions, std::move(callback));
    });
}

void DesktopFacebookSdk::AskConsent(const std::string& account, std::function<void(bool)> answer)
{
    // A supplied consent function takes the place of the dialog. Its reply goes through the queue,
    // so even one that replies at once behaves like a dialog answered later.
    if (m_consent) {
        m_consent(account, [this, answer = std::move(answer)](bool yes) { Queue([answer, yes] { answer(yes); }); });
        return;
    }
    m_dialog = std::make_unique<Dialog>();
    Engine::GameObject& object = Engine::GameObject::Create("Social Sign-In");
    m_dialog->object = Engine::Handle<Engine::GameObject>(object);
    m_dialog->view = std::make_unique<Core::AlertView>(object);
    m_dialog->answer = std::move(answer);
    Dialog* dialog = m_dialog.get();
    m_dialog->view->ButtonPressed.Add([this, dialog](std::int32_t button) {
        // The pointer is compared before it is followed: if m_dialog no longer holds this dialog,
        // the captured pointer may be dangling.
        if (m_dialog.get() != dialog || !dialog->answer)
            return;
        std::function<void(bool)> answer = std::move(dialog->answer);
        // A moved-from function has no defined state, so it is cleared by hand. That makes a
        // second press do nothing and tells DeliverCallbacks that the question is over.
        dialog->answer = nullptr;
        // Button 0 counts as consent and whatever else is pressed as a no.
        answer(button == 0);
    });
    // The account name is shown as plain text (the dialog draws no markup).
    m_dialog->view->Show("Sign in", "Sign in to the social network as " + account + "?", "Sign in", "Not now");
}

// Sends the account to the server and leaves a handler in m_pending that DeliverCallbacks runs
// when the request is done. The held session changes only after a complete, well-formed answer.
void DesktopFacebookSdk::SignIn(const std::string& account, const std::vector<std::string>& permissions,
                                FacebookResultCallback callback)
{
    Core::JSONObject body;
    body.Set("account", account);
    body.Set("permissions", TextList(permissions));
    body.Set("create", true);
    Engine::Net::WebRequestOptions options;
    options.headers = {{"Content-Type", "application/json"}};
    options.timeoutSeconds = c_timeoutSeconds;
    m_pending.push_back(Pending{
        m_client.Post(m_baseUrl + "/social/v1/oauth/sign-in", JsonBytes(body), options),
        [this, account, callback = std::move(callback)](const Engine::Net::WebRequest& request) {
            std::shared_ptr<const FacebookResult> answer = ResultOf(request);
            auto result = std::make_shared<FacebookResult>();
            result->Error = answer->Error;
            if (!answer->HasError()) {
                const Core::JSONValue parsed = Core::JSON::Deserialise(answer->RawResult);
                const Core::JSONObject* object = parsed.AsObject();
                const std::string* token = object != nullptr ? TextMember(*object, "access_token") : nullptr;
                const std::string* userId = object != nullptr ? TextMember(*object, "user_id") : nullptr;
                const Core::JSONValue* expires = object != nullptr ? object->Find("expires_at") : nullptr;
                // All parts are checked before anything is stored, so a malformed answer leaves
                // the earlier session as it was. A token of 512 bytes still passes, one of 513
                // does not.
                if (token == nullptr || token->empty() || token->size() > 512 || userId == nullptr ||
                    !FacebookFriend::IsSocialId(*userId) || expires == nullptr || expires->AsInt64() == nullptr) {
                    result->Error = "The social network's sign-in answer is malformed";
                } else {
                    FacebookAccessToken held;
                    held.TokenString = *token;
                    held.ExpirationTime = *expires->AsInt64();
                    held.GraphDomain = "social";
                    held.UserId = *userId;
                    // A missing list leaves the permissions empty, and entries that are not text
                    // are skipped; neither fails the sign-in.
                    if (const Core::JSONValue* list = object->Find("granted"); list && list->AsArray()) {
                        for (const Core::JSONValue& permission : *list->AsArray()) {
                            if (permission.AsString() != nullptr)
                                held.Permissions.push_back(*permission.AsString());
                        }
                    }
                    m_token = std::move(held);
                    // Without this reset, a refusal of the previous token would keep IsLoggedIn
                    // false for the new one.
                    m_refused = false;
                    m_lastAccount = account;
                    // Comes after the token and the account are set, because SaveSession writes
                    // what those members hold now.
                    SaveSession();
                    // What the caller sees of the login: never the token.
                    Core::JSONObject summary;
                    summary.Set("user_id", m_token->UserId);
                    summary.Set("granted_permissions", TextList(m_token->Permissions));
                    result->RawResult = Core::JSON::Serialise(Core::JSONValue(summary)).value_or("{}");
                }
            }
            // Called last, so the callback already finds the new login in place.
            if (callback)
                callback(std::move(result));
        }});
}

// Works on this machine only and sends no request. Saving without a token rewrites the session
// file with just the account.
void DesktopFacebookSdk::LogOut()
{
    m_token.reset();
    m_refused = false;
    // The account is remembered, so the next sign-in asks for the same one.
    SaveSession();
}

// Escapes byte by byte, so text outside ASCII becomes one group per UTF-8 byte: a space gives
// "%20" and an e with an acute accent gives "%C3%A9".
std::string DesktopFacebookSdk::Escape(std::string_view text)
{
    static constexpr char c_hex[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : text) {
        // The cast matters where char is signed: a byte such as 0xC3 would be negative and give a
        // bad index below. As unsigned, its high half 12 picks 'C' and its low half 3 picks '3'.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
            byte == '_' || byte == '.' || byte == '~') {
            escaped.push_back(c);
        } else {
            escaped.push_back('%');
            escaped.push_back(c_hex[byte >> 4]);
            escaped.push_back(c_hex[byte & 15]);
        }
    }
    return escaped;
}

// Writes the text fields first and then the files, each opened by the boundary. Contents go in
// unchanged, so the boundary must not occur in any of them.
std::string DesktopFacebookSdk::MultipartBody(const FacebookForm& form, const std::string& boundary)
{
    std::string body;
    // Drops the characters that could end the quoted value or start a new header line: a name a"b
    // is written as ab.
    const auto quoted = [](const std::string& text) {
        std::string clean;
        for (const char c : text) {
            if (c != '"' && c != '\r' && c != '\n' && c != '\\')
                clean.push_back(c);
        }
        return clean;
    };
    for (const auto& [name, value] : form.fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n\r\n" + value + "\r\n";
    }
    for (const FacebookForm::File& file : form.files) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(file.field) + "\"; filename=\"" +
                quoted(file.fileName) + "\"\r\nContent-Type: " + quoted(file.mimeType) + "\r\n\r\n";
        body.append(file.bytes.begin(), file.bytes.end());
        body += "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return body;
}

// The common way out for graph calls. Problems found before sending are reported through Fail, so
// the caller's callback gets an answer in those cases too.
void DesktopFacebookSdk::Send(const std::string& query, HttpMethod method, std::vector<std::uint8_t> body,
                              std::string contentType, FacebookResultCallback callback)
{
    if (m_baseUrl.empty()) {
        Fail(std::move(callback), c_unreachable);
        return;
    }
    if (!m_token) {
        Fail(std::move(callback), "Not signed in to the social network");
        return;
    }
    // The path is joined straight onto the base, so it must start with a slash and may not climb
    // out of "/social/v1": "/me/feed" passes, while "me/feed" and "/../x" are refused.
    if (query.empty() || query.front() != '/' || query.find("..") != std::string::npos) {
        Fail(std::move(callback), "Not a graph path: " + query);
        return;
    }
    Engine::Net::WebRequestOptions options;
    // The token is copied into the request here, so a later LogOut does not change a request that
    // is already on its way.
    options.headers = {{"Authorization", "Bearer " + m_token->TokenString}};
    if (!contentType.empty())
        options.headers.emplace_back("Content-Type", std::move(contentType));
    options.timeoutSeconds = c_timeoutSeconds;
    const std::string url = m_baseUrl + "/social/v1" + query;
    // Anything but GET is posted; a GET sends no body, even if one was given.
    Engine::Net::WebRequest request = method == HttpMethod::GET ? m_client.Get(url, options)
                                                                : m_client.Post(url, std::move(body), options);
    m_pending.push_back(Pending{std::move(request), [this, callback = std::move(callback)](const Engine::Net::WebRequest& done) {
                                    std::shared_ptr<const FacebookResult> result = ResultOf(done);
                                    if (callback)
                                        callback(std::move(result));
                                }});
}

void DesktopFacebookSdk::API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
                             const FacebookFields& fields)
{
    if (method == HttpMethod::GET) {
        std::string url = query;
        for (const auto& [name, value] : fields) {
            // The first field opens the query with '?' and later ones join with '&', also when the
            // caller's path already has a query: "/me?a=1" with the field b = "x,y" becomes
            // "/me?a=1&b=x%2Cy".
            url += (url.find('?') == std::string::npos ? "?" : "&") + Escape(name) + "=" + Escape(value);
        }
        Send(url, method, {}, {}, std::move(callback));
        return;
    }
    Core::JSONObject body;
    for (const auto& [name, value] : fields)
        body.Set(name, value);
    Send(query, method, JsonBytes(body), "application/json", std::move(callback));
}

void DesktopFacebookSdk::API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
                             const FacebookForm& form)
{
    if (method == HttpMethod::GET) {
        Fail(std::move(callback), "A form is posted, never fetched");
        return;
    }
    // A boundary no content can hold by chance (and the game's seeded random stays untouched).
    unsigned char random[16] = {};
    RAND_bytes(random, sizeof random);
    std::string boundary = "zindle-form-";
    // Each byte gives one hex digit from its high half (0xA7 gives 'a'), so the sixteen bytes add
    // sixteen digits.
    for (const unsigned char byte : random)
        boundary += "0123456789abcdef"[byte >> 4];
    const std::string body = MultipartBody(form, boundary);
    // The header must name the same boundary that separates the parts, or the server cannot split
    // the body.
    Send(query, method, std::vector<std::uint8_t>(body.begin(), body.end()), "multipart/form-data; boundary=" + boundary,
         std::move(callback));
}

// Empty lists and an unset limit are left out of the body instead of being sent as empty values;
// the message, data and title go along even when empty.
void DesktopFacebookSdk::AppRequest(const FacebookAppRequestDialog& dialog, FacebookResultCallback callback)
{
    Core::JSONObject body;
    body.Set("message", dialog.message);
    if (!dialog.to.empty())
        body.Set("to", TextList(dialog.to));
    if (!dialog.filters.empty())
        body.Set("filters", TextList(dialog.filters));
    if (!dialog.excludeIds.empty())
        body.Set("exclude_ids", TextList(dialog.excludeIds));
    if (dialog.maxRecipients)
        body.Set("max_recipients", static_cast<std::int64_t>(*dialog.maxRecipients));
    body.Set("data", dialog.data);
    body.Set("title", dialog.title);
    if (dialog.actionType) {
        // The action type's value is the index here, so these names must stay in the order of the
        // enum, and a new enum value needs a name as well.
        const char* names[] = {"send", "askfor", "turn"};
        body.Set("action_type", names[static_cast<int>(*dialog.actionType)]);
        body.Set("object_id", dialog.objectId);
    }
    Send("/me/apprequests", HttpMethod::POST, JsonBytes(body), "application/json", std::move(callback));
}

// Only the recipient is optional in the body; the other fields are sent even when empty.
void DesktopFacebookSdk::FeedShare(const FacebookFeedDialog& dialog, FacebookResultCallback callback)
{
    Core::JSONObject body;
    if (!dialog.toId.empty())
        body.Set("to", dialog.toId);
    body.Set("link", dialog.link);
    body.Set("name", dialog.linkName);
    body.Set("caption", dialog.linkCaption);
    body.Set("description", dialog.linkDescription);
    body.Set("picture", dialog.picture);
    body.Set("source", dialog.mediaSource);
    Send("/me/feed", HttpMethod::POST, JsonBytes(body), "application/json", std::move(callback));
}

std::shared_ptr<const FacebookResult> DesktopFacebookSdk::ResultOf(const Engine::Net::WebRequest& request)
{
    auto result = std::make_shared<FacebookResult>();
    if (!request.Failed()) {
        result->RawResult = std::string(request.Text());
        return result;
    }
    // Marks the login as refused but keeps the token. IsLoggedIn turns false until the next
    // successful sign-in or a LogOut clears the mark.
    if (request.ResponseCode() == 401)
        m_refused = true;
    // The network's own message when it sent one, else the transfer's failure.
    const Core::JSONValue parsed = Core::JSON::Deserialise(request.Text());
    const Core::JSONObject* object = parsed.AsObject();
    const Core::JSONValue* error = object != nullptr ? object->Find("error") : nullptr;
    const std::string* message =
        error != nullptr && error->AsObject() != nullptr ? TextMember(*error->AsObject(), "message") : nullptr;
    // At most 200 bytes of the server's message are passed on; without one, the transfer's own
    // error is used.
    result->Error = message != nullptr && !message->empty() ? message->substr(0, 200) : request.Error();
    // A failure must not leave with an empty Error, because callers tell success from failure by
    // it.
    if (result->Error.empty())
        result->Error = "The social network failed";
    return result;
}

// Runs one frame of work in a fixed order: closes a finished dialog, runs the queued callbacks,
// then polls the network and hands out completed requests.
void DesktopFacebookSdk::DeliverCallbacks()
{
    if (m_dialog && m_dialog->view) {
        const bool visible = m_dialog->view->IsVisible();
        m_dialog->shown = m_dialog->shown || visible;
        // Pressed, or put away without an answer: the question is over.
        if (!m_dialog->answer || (m_dialog->shown && !visible)) {
            // Moved out first, so m_dialog is already free when callbacks run and a new sign-in
            // can be asked.
            std::unique_ptr<Dialog> finished = std::move(m_dialog);
            if (Engine::GameObject* object = finished->object.Get())
                Engine::Destroy(*object);
            if (finished->answer)
                Queue([answer = std::move(finished->answer)] { answer(false); });
        }
    }

    // What was queued before this frame runs now; what these callbacks queue runs next frame.
    std::deque<std::function<void()>> due;
    // Swapped out because a callback may queue another, and growing the deque while looping over
    // it would invalidate the loop.
    due.swap(m_callbacks);
    for (auto& callback : due)
        callback();

    m_client.Poll();
    // Completed requests are gathered before any handler runs, since a handler may start a new
    // request and so change m_pending in the middle of the walk.
    std::vector<Pending> finished;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->request.IsDone()) {
            finished.push_back(std::move(*it));
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (Pending& done : finished)
        done.done(done.request);
}

// Restores the last account and, if it is complete, the token. An absent, unreadable or partial
// session is no error to the caller; the player simply starts signed out.
void DesktopFacebookSdk::LoadSession()
{
    if (m_sessionFolder.empty())
        return;
    std::ifstream file(m_sessionFolder / c_sessionFileName, std::ios::binary);
    if (!file)
        return;
    std::stringstream text;
    text << file.rdbuf();
    const std::optional<std::string> opened = Online::LoginTokenProtector::Unprotect(text.str());
    // Only a sealed session counts: a plain one was not written by us.
    if (!Online::LoginTokenProtector::IsProtected(text.str()) || !opened) {
        Engine::Console::Warning("Social: the kept sign-in does not open; signing in again will be asked");
        return;
    }
    const Core::JSONValue parsed = Core::JSON::Deserialise(*opened);
    const Core::JSONObject* object = parsed.AsObject();
    if (object == nullptr)
        return;
    // Read before the token is checked, so a session saved by LogOut still brings back the account
    // to offer.
    if (const std::string* account = TextMember(*object, "account"))
        m_lastAccount = *account;
    const std::string* token = TextMember(*object, "token");
    const std::string* userId = TextMember(*object, "user_id");
    const Core::JSONValue* expires = object->Find("expires_at");
    if (token == nullptr || token->empty() || userId == nullptr || expires == nullptr || expires->AsInt64() == nullptr)
        return;
    FacebookAccessToken held;
    held.TokenString = *token;
    held.UserId = *userId;
    // An expired token is loaded as well; IsLoggedIn compares the time whenever it is asked.
    held.ExpirationTime = *expires->AsInt64();
    held.GraphDomain = "social";
    if (const Core::JSONValue* list = object->Find("permissions"); list && list->AsArray()) {
        for (const Core::JSONValue& permission : *list->AsArray()) {
            if (permission.AsString() != nullptr)
                held.Permissions.push_back(*permission.AsString());
        }
    }
    m_token = std::move(held);
}

// Writes the current account and token as one sealed file. With no session folder nothing is kept,
// and failures are only logged because the login in memory stays valid.
void DesktopFacebookSdk::SaveSession() const
{
    if (m_sessionFolder.empty())
        return;
    Core::JSONObject session;
    session.Set("account", m_lastAccount);
    // The keys must match the ones LoadSession reads, which are not the names the server uses:
    // "token" and "permissions" here, "access_token" and "granted" in its answer.
    if (m_token) {
        session.Set("token", m_token->TokenString);
        session.Set("user_id", m_token->UserId);
        session.Set("expires_at", m_token->ExpirationTime);
        session.Set("permissions", TextList(m_token->Permissions));
    }
    const std::optional<std::string> sealed =
        Online::LoginTokenProtector::Protect(Core::JSON::Serialise(Core::JSONValue(session)).value_or("{}"));
    if (!sealed) {
        // Fails closed: the sign-in lasts for this run only.
        Engine::Console::Warning("Social: the sign-in cannot be kept sealed, so it is not kept");
        return;
    }
    const Engine::FileSystem files(m_sessionFolder);
    const std::vector<std::uint8_t> bytes(sealed->begin(), sealed->end());
    if (const Engine::FileStatus written = files.WriteAtomically(c_sessionFileName, bytes); !written) {
        Engine::Console::Warning("Social: the sign-in could not be kept: " + written.Text());
        return;
    }
    ::chmod((m_sessionFolder / c_sessionFileName).c_str(), 0600);
}

} // namespace Quendle::Social
