#pragma once
// The social-network SDK on the desktop: the development server's stand-in network
// (/social/v1/...), reached with a web client of its own that moves on only when the SDK
// delivers its callbacks, once a frame; so every answer comes on a later frame than the
// call, on the main thread.
//
// Logging in asks the player first, in a dialog the game draws (AlertView): "Sign in as
// NAME?". Only a yes signs in (the server's sign-in issues the token); no, or a dialog
// closed without an answer, gives a cancelled result. The account is, in this order: the
// one given with SetAccountOverride (the game's --social-account), ZINDLE_SOCIAL_ACCOUNT,
// the account of the last sign-in, else the desktop user's name (made on the network at
// the first sign-in). The login is kept between runs in the data folder, sealed like the
// backend token (LoginTokenProtector), and read back at Init. A login holds while its token
// has not expired and the network has not refused it (an answer 401); LogOut forgets it.
//
// Graph calls go to BASE/social/v1 + the query, with the token as a bearer header: GET
// with the fields as query arguments, POST with the fields as a JSON object or the form as
// multipart form data. App requests and feed posts are posts of their own. An answer is
// the body when 2xx; otherwise its error message (or the transfer's failure) is the
// result's error text. The base address must be https, or http to this machine; without an
// acceptable one every login and call fails. Tokens are never logged. Main thread only.

#include "engine/net/WebClient.h"
#include "online/social/IFacebookSdk.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Social {

class DesktopFacebookSdk final : public IFacebookSdk {
public:
    static constexpr const char* c_sessionFileName = "social_session";
    static constexpr const char* c_accountVariable = "ZINDLE_SOCIAL_ACCOUNT";

    // Asks the player whether to sign in as `account`; `answer` gets true (yes), false (no
    // or dismissed) later. Without one the game's alert dialog asks.
    using Consent = std::function<void(const std::string& account, std::function<void(bool)> answer)>;

    // `sessionFolder` keeps the login between runs (empty: the login lives for the run).
    DesktopFacebookSdk(std::string baseUrl, std::filesystem::path sessionFolder, Consent consent = {});
    ~DesktopFacebookSdk() override;

    static void SetAccountOverride(std::string account);
    // The account a sign-in would ask for now.
    std::string Account() const;

    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideApp) override;
    bool IsInitialized() const override { return m_initialised; }
    void ActivateApp() override {}
    bool IsLoggedIn() const override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, FacebookResultCallback callback) override;
    void LogOut() override;
    std::optional<FacebookAccessToken> CurrentAccessToken() const override { return m_token; }
    void API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
             const FacebookFields& fields) override;
    void API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
             const FacebookForm& form) override;
    void AppRequest(const FacebookAppRequestDialog& dialog, FacebookResultCallback callback) override;
    void FeedShare(const FacebookFeedDialog& dialog, FacebookResultCallback callback) override;
    void DeliverCallbacks() override;

    bool HasServer() const { return !m_baseUrl.empty(); }
    std::size_t PendingRequests() const { return m_pending.size(); }

    // The desktop user's display name, else the login name, else "Player".
    static std::string DesktopUserName();
    // Percent-encodes everything but the unreserved characters.
    static std::string Escape(std::string_view text);
    static std::string MultipartBody(const FacebookForm& form, const std::string& boundary);

private:
    struct Pending {
        Engine::Net::WebRequest request;
        std::function<void(const Engine::Net::WebRequest&)> done;
    };

    void Queue(std::function<void()> callback) { m_callbacks.push_back(std::move(callback)); }
    void Fail(FacebookResultCallback callback, std::string error, bool cancelled = false);
    void Send(const std::string& query, HttpMethod method, std::vector<std::uint8_t> body, std::string contentType,
              FacebookResultCallback callback);
    void SignIn(const std::string& account, const std::vector<std::string>& permissions, FacebookResultCallback callback);
    void AskConsent(const std::string& account, std::function<void(bool)> answer);
    void LoadSession();
    void SaveSession() const;
    std::shared_ptr<const FacebookResult> ResultOf(const Engine::Net::WebRequest& request);

    std::string m_baseUrl;
    std::filesystem::path m_sessionFolder;
    Consent m_consent;
    Engine::Net::WebClient m_client;
    std::vector<Pending> m_pending;
    std::deque<std::function<void()>> m_callbacks;
    bool m_initialised = false;
    std::optional<FacebookAccessToken> m_token;
    std::string m_lastAccount;
    bool m_refused = false;
    struct Dialog;
    std::unique_ptr<Dialog> m_dialog;
    static inline std::string s_accountOverride;
};

} // namespace Quendle::Social
