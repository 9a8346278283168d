#pragma once
// What the development server's fuzz targets share: the placeholders a seed uses for the
// fuzz player's session ("@s") and a fresh nonce ("@n"), the signed envelope around a
// message, and the check every answer must pass (a JSON object, whatever came in).

#include "server/src/BackendService.h"
#include "server/src/RequestSigner.h"

#include <simdjson.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ServerFuzzing {

// The 64 hex digits of `counter`, a nonce the server has not seen when the counter grows.
inline std::string NonceText(std::uint64_t counter)
{
    char text[65];
    std::snprintf(text, sizeof text, "%064llx", static_cast<unsigned long long>(counter));
    return text;
}

// `message` with every "@s" replaced by `session` and every "@n" by a new nonce.
template <class NextNonce>
std::string Substitute(std::string message, const std::string& session, NextNonce nextNonce)
{
    for (std::size_t at = message.find("@s"); at != std::string::npos; at = message.find("@s", at + 1)) {
        message.replace(at, 2, session);
    }
    for (std::size_t at = message.find("@n"); at != std::string::npos; at = message.find("@n", at + 1)) {
        message.replace(at, 2, nextNonce());
    }
    return message;
}

// The envelope the game sends around `message`, signed for the app key "fuzz".
inline std::string SignedBody(const std::string& message, const Zindle::Server::RequestSigner& signer)
{
    return "{\"msg\":" + message + ",\"key\":\"fuzz\",\"hash\":\"" + signer.Sign(message) + "\"}";
}

inline void CheckAnswer(const Zindle::Server::Answer& answer)
{
    simdjson::dom::parser parser;
    simdjson::dom::object object;
    if (parser.parse(answer.body).get_object().get(object) != simdjson::SUCCESS) {
        std::abort();
    }
}

} // namespace ServerFuzzing
