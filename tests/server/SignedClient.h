#pragma once
// Builds request bodies as the game's transport does: the arguments, then "session_id"
// when a session is given, "app_version" and a fresh "nonce", signed into the envelope
// {"msg":M,"key":K,"hash":H}. Tests hand the arguments as JSON member text, e.g.
// R"("leaderboards":{"name":"QV_Normal","score":42})".

#include "server/src/JsonFields.h"
#include "server/src/RequestSigner.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace Zindle::Server::Testing {

// The made-up secret of the signing examples: bytes 0x00 to 0x13, mask 16 x 0xA5.
inline std::string ExampleSecret()
{
    std::string secret;
    for (int i = 0; i < 20; ++i) {
        secret.push_back(static_cast<char>(i));
    }
    return secret;
}
inline std::vector<std::uint8_t> ExampleMask()
{
    return std::vector<std::uint8_t>(16, 0xA5);
}

class SignedClient {
public:
    SignedClient(std::string key, std::string secret, std::vector<std::uint8_t> mask)
        : m_key(std::move(key)), m_signer(secret, mask)
    {
    }

    std::string NextNonce()
    {
        char nonce[65];
        std::snprintf(nonce, sizeof nonce, "%064llx", static_cast<unsigned long long>(++m_counter));
        return nonce;
    }

    std::string Message(std::string_view arguments, std::string_view session, const std::string& nonce) const
    {
        std::string message = "{";
        message.append(arguments);
        auto member = [&message](std::string_view text) {
            if (message.size() > 1) {
                message.push_back(',');
            }
            message.append(text);
        };
        if (!session.empty()) {
            member("\"session_id\":" + JsonFields::Quoted(session));
        }
        member("\"app_version\":\"1.0\"");
        member("\"nonce\":\"" + nonce + "\"");
        message.push_back('}');
        return message;
    }

    std::string Envelope(std::string_view message) const
    {
        return std::string("{\"msg\":") + std::string(message) + ",\"key\":" + JsonFields::Quoted(m_key)
            + ",\"hash\":\"" + m_signer.Sign(message) + "\"}";
    }

    std::string Body(std::string_view arguments, std::string_view session = {})
    {
        return Envelope(Message(arguments, session, NextNonce()));
    }

private:
    std::string m_key;
    RequestSigner m_signer;
    std::uint64_t m_counter = 0;
};

} // namespace Zindle::Server::Testing
