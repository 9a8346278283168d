#pragma once
// Who the player is on the backend, as the leaderboards and the loading tips ask it: the
// stored user's id (0 when none), name (empty when none) and whether that user signed in
// through the social network. The profile sets the current user when it restores or signs
// one in and clears it on sign-out; until then there is no user. Main thread only.

#include <cstdint>
#include <string>

namespace Quendle::Online {

class BackendUser {
public:
    BackendUser() = delete;

    struct User {
        std::int64_t id = 0;
        std::string name;
        bool facebook = false;
    };

    static void Set(User user);
    static void Clear();

    static bool IsFacebookAuthenticated();
    static std::int64_t GetUserID();
    static const std::string& GetUserName();
};

} // namespace Quendle::Online
