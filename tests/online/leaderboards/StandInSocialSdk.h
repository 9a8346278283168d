#pragma once
// For live tests: the social SDK over a running development server's stand-in network, as
// one named account. Logging in signs in there (as the game's sign-in dialog does once the
// player agrees); graph calls, invites and photo posts go to the stand-in over HTTP with
// the account's token. Answers arrive from DeliverCallbacks, never inside a call.

#include "engine/net/WebClient.h"
#include "online/social/IFacebookSdk.h"
#include "tests/support/DevServer.h"
#include "tests/support/SocialSignIn.h"

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ZindleTesting {

class StandInSocialSdk final : public Quendle::Social::IFacebookSdk {
public:
    StandInSocialSdk(const Zindle::Testing::DevServer& server, std::string account)
        : m_server(server), m_account(std::move(account))
    {
    }

    void Init(std::function<void()> onInitComplete, std::function<void(bool)>) override
    {
        m_due.push_back([this, onInitComplete] {
            m_initialised = true;
            if (onInitComplete)
                onInitComplete();
        });
    }
    bool IsInitialized() const override { return m_initialised; }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return !m_token.empty(); }
    void LogInWithReadPermissions(const std::vector<std::string>&, Quendle::Social::FacebookResultCallback callback) override
    {
        m_token = Zindle::Testing::SocialSignIn(m_server, m_account);
        auto result = std::make_shared<Quendle::Social::FacebookResult>();
        if (m_token.empty())
            result->Error = "the stand-in refused the sign-in";
        m_due.push_back([callback, result] {
            if (callback)
                callback(result);
        });
    }
    void LogOut() override { m_token.clear(); }
    std::optional<Quendle::Social::FacebookAccessToken> CurrentAccessToken() const override
    {
        if (m_token.empty())
            return std::nullopt;
        Quendle::Social::FacebookAccessToken token;
        token.TokenString = m_token;
        token.ExpirationTime = static_cast<std::int64_t>(std::time(nullptr)) + 3600;
        token.GraphDomain = "stand-in";
        token.Permissions = {"public_profile", "user_friends"};
        return token;
    }
    void API(const std::string& query, Quendle::Social::HttpMethod, Quendle::Social::FacebookResultCallback callback,
             const Quendle::Social::FacebookFields& fields) override
    {
        std::string url = m_server.BaseUrl() + "/social/v1" + query;
        for (const auto& field : fields)
            url += (url.find('?') == std::string::npos ? "?" : "&") + field.first + "=" + field.second;
        Start(m_client.Get(url, Options()), std::move(callback));
    }
    void API(const std::string& query, Quendle::Social::HttpMethod, Quendle::Social::FacebookResultCallback callback,
             const Quendle::Social::FacebookForm& form) override
    {
        static constexpr const char* c_boundary = "zindle-test-boundary";
        std::string body;
        for (const auto& field : form.fields)
            body += std::string("--") + c_boundary + "\r\nContent-Disposition: form-data; name=\"" + field.first +
                    "\"\r\n\r\n" + field.second + "\r\n";
        for (const auto& file : form.files) {
            body += std::string("--") + c_boundary + "\r\nContent-Disposition: form-data; name=\"" + file.field +
                    "\"; filename=\"" + file.fileName + "\"\r\nContent-Type: " + file.mimeType + "\r\n\r\n";
            body.append(file.bytes.begin(), file.bytes.end());
            body += "\r\n";
        }
        body += std::string("--") + c_boundary + "--\r\n";
        Engine::Net::WebRequestOptions options = Options();
        options.headers.emplace_back("Content-Type", std::string("multipart/form-data; boundary=") + c_boundary);
        Start(m_client.Post(m_server.BaseUrl() + "/social/v1" + query, std::vector<std::uint8_t>(body.begin(), body.end()),
                            options),
              std::move(callback));
    }
    void AppRequest(const Quendle::Social::FacebookAppRequestDialog& dialog,
                    Quendle::Social::FacebookResultCallback callback) override
    {
        const auto quoted = [](const std::string& text) {
            std::string out = "\"";
            for (const char c : text) {
                if (c == '"' || c == '\\')
                    out.push_back('\\');
                out.push_back(c);
            }
            return out + "\"";
        };
        const std::string body = "{\"message\":" + quoted(dialog.message) + ",\"data\":" + quoted(dialog.data) +
                                 ",\"title\":" + quoted(dialog.title) + "}";
        Engine::Net::WebRequestOptions options = Options();
        options.headers.emplace_back("Content-Type", "application/json");
        ++appRequests;
        Start(m_client.Post(m_server.BaseUrl() + "/social/v1/me/apprequests",
                            std::vector<std::uint8_t>(body.begin(), body.end()), options),
              std::move(callback));
    }
    void FeedShare(const Quendle::Social::FacebookFeedDialog&, Quendle::Social::FacebookResultCallback callback) override
    {
        auto result = std::make_shared<Quendle::Social::FacebookResult>();
        result->Error = "not used here";
        m_due.push_back([callback, result] { callback(result); });
    }
    void DeliverCallbacks() override
    {
        m_client.Poll();
        std::vector<std::function<void()>> due;
        due.swap(m_due);
        for (Pending& pending : m_pending) {
            if (pending.callback && pending.request.IsDone()) {
                auto result = std::make_shared<Quendle::Social::FacebookResult>();
                if (pending.request.Failed())
                    result->Error = pending.request.Error();
                result->RawResult = std::string(pending.request.Text());
                due.push_back([callback = std::move(pending.callback), result] {
                    if (callback)
                        callback(result);
                });
                pending.callback = nullptr;
            }
        }
        std::erase_if(m_pending, [](const Pending& pending) { return !pending.callback; });
        for (auto& run : due)
            run();
    }

    int appRequests = 0;

private:
    struct Pending {
        Engine::Net::WebRequest request;
        Quendle::Social::FacebookResultCallback callback;
    };

    Engine::Net::WebRequestOptions Options() const
    {
        Engine::Net::WebRequestOptions options;
        options.timeoutSeconds = 10.0;
        options.headers.emplace_back("Authorization", "Bearer " + m_token);
        return options;
    }
    void Start(Engine::Net::WebRequest request, Quendle::Social::FacebookResultCallback callback)
    {
        m_pending.push_back(Pending{std::move(request), std::move(callback)});
    }

    const Zindle::Testing::DevServer& m_server;
    std::string m_account;
    std::string m_token;
    bool m_initialised = false;
    Engine::Net::WebClient m_client;
    std::vector<Pending> m_pending;
    std::vector<std::function<void()>> m_due;
};

} // namespace ZindleTesting
