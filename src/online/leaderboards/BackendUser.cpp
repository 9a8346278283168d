/*
 * Keeps the current user in one function-local optional that Set replaces and Clear empties;
 * without a user the getters answer false, 0 and an empty name. Copy the returned name if it must
 * outlive the next Set or Clear.
 */
#include "online/leaderboards/BackendUser.h"

#include <optional>
#include <utility>

namespace Quendle::Online {

namespace {

std::optional<BackendUser::User>& Current()
{
    static std::optional<BackendUser::User> s_user;
    return s_user;
}

} // namespace

void BackendUser::Set(User user) { Current() = std::move(user); }

void BackendUser::Clear() { Current().reset(); }

bool BackendUser::IsFacebookAuthenticated() { return Current().has_value() && Current()->facebook; }

std::int64_t BackendUser::GetUserID() { return Current().has_value() ? Current()->id : 0; }

const std::string& BackendUser::GetUserName()
{
    static const std::string s_none;
    return Current().has_value() ? Current()->name : s_none;
}

} // namespace Quendle::Online
