#pragma once
// The stand-in social network for in-process backend tests: a network in a temporary
// folder, configured as the one the backend's "facebook" login asks, with helpers that make
// accounts and issue their tokens. Configure replaces any network configured before.

#include "server/src/SocialEndpoints.h"
#include "tests/engine/platform/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Zindle::Server::Testing {

class SocialFixture {
public:
    SocialFixture()
    {
        EXPECT_FALSE(SocialEndpoints::Configure(m_folder.Path().string()));
        EXPECT_FALSE(m_network.Open(m_folder.Path().string()));
    }

    // The account of that name (made when missing).
    SocialAccount Account(const std::string& name)
    {
        if (auto found = m_network.FindAccount(name))
            return *found;
        std::string error;
        auto made = m_network.CreateAccount(name, 0, error);
        EXPECT_TRUE(made) << error;
        return made.value_or(SocialAccount{});
    }
    // A fresh live token of the account of that name.
    std::string Token(const std::string& name, std::int64_t now)
    {
        auto issued = m_network.IssueToken(Account(name).id, {"public_profile", "user_friends"}, now);
        EXPECT_TRUE(issued);
        return issued ? issued->token : std::string();
    }

    SocialNetwork& Network() { return m_network; }
    std::string DataDir() const { return m_folder.Path().string(); }

private:
    Engine::Testing::TempFolder m_folder;
    SocialNetwork m_network;
};

} // namespace Zindle::Server::Testing
