/*
 * Posts a JSON sign-in request to the server, polls the client on the calling thread until the
 * request is done, and cuts the access token out of the answer by text search. A failed request, a
 * missing marker or a missing closing quote gives an empty string.
 */
#include "tests/support/SocialSignIn.h"

#include "engine/net/WebClient.h"

#include <chrono>
#include <thread>

namespace Zindle::Testing {

std::string SocialSignIn(const DevServer& server, const std::string& account)
{
    std::string body = R"({"create":true,"permissions":["public_profile","user_friends"],"account":")";
    // Quotes and backslashes get a backslash, so a"b is sent as a\"b; other characters go
    // unchanged.
    for (const char c : account) {
        if (c == '"' || c == '\\')
            body.push_back('\\');
        body.push_back(c);
    }
    body += "\"}";
    Engine::Net::WebClient client;
    Engine::Net::WebRequestOptions options;
    options.headers = {{"Content-Type", "application/json"}};
    options.timeoutSeconds = 10.0;
    Engine::Net::WebRequest request = client.Post(server.BaseUrl() + "/social/v1/oauth/sign-in",
                                                  std::vector<std::uint8_t>(body.begin(), body.end()), options);
    while (!request.IsDone()) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (request.Failed())
        return {};
    const std::string answer(request.Text());
    // The search needs this exact spelling, with no space around the colon. The token runs to the
    // next quote.
    const std::string marker = "\"access_token\":\"";
    const auto start = answer.find(marker);
    if (start == std::string::npos)
        return {};
    const auto end = answer.find('"', start + marker.size());
    return end == std::string::npos ? std::string() : answer.substr(start + marker.size(), end - start - marker.size());
}

} // namespace Zindle::Testing
