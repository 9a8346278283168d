#pragma once
// Unpredictable identifiers from the operating system's secure random source: login tokens
// and session ids (64 hexadecimal characters) and message and provider GUIDs.

#include <string>

namespace Zindle::Server {

struct RandomText {
    static std::string Token();
    static std::string Guid();
};

} // namespace Zindle::Server
