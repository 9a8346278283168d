/*
 * Keeps the answers of a scripted SDK apart from the calls that ask for them. A call records
 * itself and wraps its answer in a closure, and Answer then runs that closure, queues it in m_due
 * or parks it in m_held, according to timing at that moment. The closures read loginAnswer, graph
 * and dialogAnswer when they run, so a test may still change the script between a call and its
 * delivery. DeliverCallbacks and ReleaseHeld each empty one of the two queues.
 */
#pragma once
// A social-network SDK the test scripts: what it holds (initialised, a login, a token),
// what each call answers, and when the answer comes: on the next DeliverCallbacks (as a
// real SDK answers), inside the call, or only when the test releases it. Every call is
// recorded as a line of text ("Init", "ActivateApp", "Login public_profile,user_friends",
// "GET /me?fields=id", "POST /me/photos form image,message", "AppRequest MESSAGE",
// "Feed LINK", "LogOut").

#include "online/social/IFacebookSdk.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Quendle::Social::Testing {

struct ScriptedAnswer {
    std::string error;
    std::string raw = "{}";
};

class ScriptedFacebookSdk final : public IFacebookSdk {
public:
    enum class Timing { NextFrame, InCall, Held };

    Timing timing = Timing::NextFrame;
    bool initialised = false;
    bool loggedIn = false;
    std::string tokenText = "token-1";
    // A login answer without an error text leaves a login held, unless loginLogsIn is false.
    ScriptedAnswer loginAnswer;
    bool loginLogsIn = true;
    // Graph answers by query (with the fields added as "?k=v"); others answer {}.
    std::map<std::string, ScriptedAnswer> graph;
    ScriptedAnswer dialogAnswer;
    std::vector<std::string> calls;

    void ReleaseHeld()
    {
        std::vector<std::function<void()>> held;
        // Swapped out before running because an answer may make a new call, which would push into
        // the vector being walked. Such a new answer waits for the next release.
        held.swap(m_held);
        for (auto& answer : held)
            answer();
    }
    std::size_t HeldCount() const { return m_held.size(); }

    void Init(std::function<void()> onInitComplete, std::function<void(bool)>) override
    {
        calls.push_back("Init");
        // The flag turns true only when the answer runs, so under NextFrame IsInitialized stays
        // false until DeliverCallbacks. The completion callback must not be empty; the second
        // callback is ignored.
        Answer([this, onInitComplete = std::move(onInitComplete)] {
            initialised = true;
            onInitComplete();
        });
    }
    bool IsInitialized() const override { return initialised; }
    void ActivateApp() override { calls.push_back("ActivateApp"); }
    bool IsLoggedIn() const override { return loggedIn; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions, FacebookResultCallback callback) override
    {
        std::string line = "Login ";
        for (const auto& permission : permissions)
            line += (line.size() > 6 ? "," : "") + permission;
        calls.push_back(line);
        Answer([this, callback = std::move(callback)] {
            // The login is set before the callback runs, so the callback already sees IsLoggedIn
            // and a token.
            if (loginAnswer.error.empty() && loginLogsIn)
                loggedIn = true;
            if (callback)
                callback(Result(loginAnswer));
        });
    }
    void LogOut() override
    {
        calls.push_back("LogOut");
        loggedIn = false;
    }
    std::optional<FacebookAccessToken> CurrentAccessToken() const override
    {
        if (!loggedIn)
            return std::nullopt;
        FacebookAccessToken token;
        token.TokenString = tokenText;
        return token;
    }
    void API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
             const FacebookFields& fields) override
    {
        std::string key = query;
        // The first field gets "?" unless the query already has one, later ones "&": "/me" with
        // fields=id becomes "/me?fields=id". Values are not escaped, and a key in graph must match
        // this text exactly.
        for (const auto& [name, value] : fields)
            key += (key.find('?') == std::string::npos ? "?" : "&") + name + "=" + value;
        calls.push_back(std::string(method == HttpMethod::GET ? "GET " : "POST ") + key);
        AnswerGraph(key, std::move(callback));
    }
    void API(const std::string& query, HttpMethod method, FacebookResultCallback callback,
             const FacebookForm& form) override
    {
        std::string line = std::string(method == HttpMethod::GET ? "GET " : "POST ") + query + " form ";
        for (const auto& file : form.files)
            line += file.field + ",";
        for (const auto& [name, value] : form.fields)
            line += name + ",";
        // Drops the last comma. With neither files nor fields it drops the space after "form"
        // instead.
        line.pop_back();
        calls.push_back(line);
        lastForm = form;
        // A form call is looked up by its query alone; its fields play no part in the key.
        AnswerGraph(query, std::move(callback));
    }
    void AppRequest(const FacebookAppRequestDialog& dialog, FacebookResultCallback callback) override
    {
        calls.push_back("AppRequest " + dialog.message);
        lastAppRequest = dialog;
        Answer([this, callback = std::move(callback)] { callback(Result(dialogAnswer)); });
    }
    void FeedShare(const FacebookFeedDialog& dialog, FacebookResultCallback callback) override
    {
        calls.push_back("Feed " + dialog.link);
        lastFeed = dialog;
        Answer([this, callback = std::move(callback)] { callback(Result(dialogAnswer)); });
    }
    void DeliverCallbacks() override
    {
        std::deque<std::function<void()>> due;
        // Answers queued while these run land in the emptied m_due and wait for the next delivery,
        // as a later frame would.
        due.swap(m_due);
        for (auto& answer : due)
            answer();
    }

    FacebookForm lastForm;
    FacebookAppRequestDialog lastAppRequest;
    FacebookFeedDialog lastFeed;

private:
    static std::shared_ptr<const FacebookResult> Result(const ScriptedAnswer& answer)
    {
        auto result = std::make_shared<FacebookResult>();
        result->Error = answer.error;
        result->RawResult = answer.raw;
        return result;
    }
    void AnswerGraph(const std::string& key, FacebookResultCallback callback)
    {
        Answer([this, key, callback = std::move(callback)] {
            // Looked up on delivery. A query without an entry succeeds with "{}" and no error.
            const auto found = graph.find(key);
            callback(Result(found != graph.end() ? found->second : ScriptedAnswer{}));
        });
    }
    void Answer(std::function<void()> answer)
    {
        // Changing timing later does not move answers that are already queued.
        switch (timing) {
        case Timing::InCall:
            answer();
            return;
        case Timing::NextFrame:
            m_due.push_back(std::move(answer));
            return;
        case Timing::Held:
            m_held.push_back(std::move(answer));
            return;
        }
    }

    std::deque<std::function<void()>> m_due;
    std::vector<std::function<void()>> m_held;
};

} // namespace Quendle::Social::Testing
