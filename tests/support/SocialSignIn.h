#pragma once
// Signs in to a running development server's stand-in social network as the named account
// (made when missing), as the game's sign-in dialog does once the player agrees, and gives
// the access token; empty when the server refused. For live tests only.

#include "tests/support/DevServer.h"

#include <string>

namespace Zindle::Testing {

std::string SocialSignIn(const DevServer& server, const std::string& account);

} // namespace Zindle::Testing
