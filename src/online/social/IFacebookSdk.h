#pragma once
// The social-network SDK as the game's social client uses it: initialise, whether a login
// is held, log in with read permissions, log out, the current access token, graph calls,
// the app-request dialog and the feed-share dialog.
//
// Every answer arrives later, on the main thread, from DeliverCallbacks (which the social
// client calls once a frame); never inside the call that asked. A result carries an error
// text (empty on success), whether the player cancelled, and the raw JSON of the answer.
// A result's text form never holds the raw answer (a login's answer is a credential).
// Implementations: DesktopFacebookSdk (the development server's stand-in network) and
// FacebookSdk_Stub (no network: initialises, never logs in). Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quendle::Social {

struct FacebookResult {
    std::string Error;
    bool Cancelled = false;
    std::string RawResult;

    bool HasError() const { return !Error.empty(); }
    // "[FacebookResult: Error=..., Cancelled=..., Bytes=N]".
    std::string ToString() const;
};

using FacebookResultCallback = std::function<void(std::shared_ptr<const FacebookResult>)>;

struct FacebookAccessToken {
    std::string TokenString;
    std::int64_t ExpirationTime = 0; // seconds since the epoch
    std::string GraphDomain;
    std::vector<std::string> Permissions;
    std::string UserId;
};

enum class HttpMethod { GET, POST, DELETE };

// A graph call's form: binary file fields and text fields, sent as multipart form data.
struct FacebookForm {
    struct File {
        std::string field;
        std::string fileName;
        std::string mimeType;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<File> files;
    std::vector<std::pair<std::string, std::string>> fields;

    void AddBinaryData(std::string field, std::vector<std::uint8_t> bytes, std::string fileName,
                       std::string mimeType = "image/png");
    void AddField(std::string field, std::string value);
};

using FacebookFields = std::map<std::string, std::string>;

enum class OGActionType { SEND, ASKFOR, TURN };

// The app-request dialog's arguments; which of them count depends on the shape.
struct FacebookAppRequestDialog {
    enum class Shape { TypedWithTo, TypedWithFilters, UnTyped };
    Shape shape = Shape::UnTyped;
    std::string message;
    std::optional<OGActionType> actionType;
    std::string objectId;
    std::vector<std::string> to;
    std::vector<std::string> filters;
    std::vector<std::string> excludeIds;
    std::optional<std::int32_t> maxRecipients;
    std::string data;
    std::string title;
};

struct FacebookFeedDialog {
    std::string toId;
    std::string link;
    std::string linkName;
    std::string linkCaption;
    std::string linkDescription;
    std::string picture;
    std::string mediaSource;
};

class IFacebookSdk {
public:
    virtual ~IFacebookSdk() = default;

    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideApp) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
    // `callback` may be empty.
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions, FacebookResultCallback callback) = 0;
    virtual void LogOut() = 0;
    // None without a login.
    virtual std::optional<FacebookAccessToken> CurrentAccessToken() const = 0;
    // `query` is a graph path with an optional query ("/me?fields=id").
    virtual void API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
                     const FacebookFields& fields) = 0;
    virtual void API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
                     const FacebookForm& form) = 0;
    virtual void AppRequest(const FacebookAppRequestDialog& dialog, FacebookResultCallback callback) = 0;
    virtual void FeedShare(const FacebookFeedDialog& dialog, FacebookResultCallback callback) = 0;

    // Runs the answers that are due; called once a frame by the social client.
    virtual void DeliverCallbacks() = 0;
};

// The SDK where there is no social network: it initialises, never holds a login, and
// answers every login and call with an error.
class FacebookSdk_Stub final : public IFacebookSdk {
public:
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideApp) override;
    bool IsInitialized() const override { return m_initialised; }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return false; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, FacebookResultCallback callback) override;
    void LogOut() override {}
    std::optional<FacebookAccessToken> CurrentAccessToken() const override { return std::nullopt; }
    void API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
             const FacebookFields& fields) override;
    void API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
             const FacebookForm& form) override;
    void AppRequest(const FacebookAppRequestDialog& dialog, FacebookResultCallback callback) override;
    void FeedShare(const FacebookFeedDialog& dialog, FacebookResultCallback callback) override;
    void DeliverCallbacks() override;

private:
    void Refuse(FacebookResultCallback callback);

    bool m_initialised = false;
    std::vector<std::function<void()>> m_due;
};

} // namespace Quendle::Social
