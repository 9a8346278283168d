#pragma once
// Splits a signed request body into its message text, application key and signature.
//
// The game writes exactly {"msg":M,"key":K,"hash":H} with no blanks, and signs the bytes of M
// as they stand in the body. So M is taken as the substring between the prefix {"msg": and
// the suffix, which is rebuilt from the parsed key and hash and must match byte for byte:
// the signature is checked over what was sent, never over a re-serialisation. Whether M is a
// JSON object is for the caller to find out. The views point into the body.

#include <optional>
#include <string>
#include <string_view>

namespace Zindle::Server {

struct SignedEnvelope {
    std::string_view message;
    std::string key;
    std::string hash;

    static std::optional<SignedEnvelope> Split(std::string_view body);
    // True when the body has the envelope's prefix (so a failed split is a damaged envelope,
    // not an unsigned body).
    static bool LooksSigned(std::string_view body);
};

} // namespace Zindle::Server
