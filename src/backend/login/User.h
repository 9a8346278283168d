#pragma once
// A backend account as the client knows it, and the login providers attached to it.
//
// A user is made empty, or rebuilt from a stored login (one provider, made primary, id 0,
// no session), or loaded from the user tree of an answer: "id" (a number), "name" and
// "alias" (texts) are required, "hasapp" (bool) and "services" (a list) are optional. In
// "services" an element that is not an object is skipped; an object needs the keys "type"
// and "id" (a value that is not text is kept as absent), "token" is optional, and the mere
// presence of the key "primary" marks the primary provider (the last one wins). Load
// changes nothing when a required member is missing or a provider lacks a key, and answers
// true only when a primary provider was found. The session id is the client's own: Load
// never touches it. Small value types; copies are independent.

#include "core/json/JSONValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quendle::Corvane {

// Names of the login providers.
namespace AuthType {
inline constexpr std::string_view Guid = "guid";
inline constexpr std::string_view Facebook = "facebook";
inline constexpr std::string_view Google = "google";
inline constexpr std::string_view AppleGameCentre = "apple_game_centre";
inline constexpr std::string_view Anonymous = "guid";
} // namespace AuthType

class UserAuthService {
public:
    std::optional<std::string> Type;
    std::optional<std::string> ID;
    std::optional<std::string> Token;

    // Needs the keys "type" and "id"; false leaves this unchanged.
    bool Load(const Core::JSONObject& tree);

    friend bool operator==(const UserAuthService&, const UserAuthService&) = default;
};

class User {
public:
    User() = default;
    // A stored login: one provider, primary; id 0 and no session.
    User(std::string authService, std::string authId, std::string authToken);

    std::vector<UserAuthService> AllAuthServices;
    std::int64_t CorvaneID = 0;
    std::string Alias;
    std::string Name;
    std::string SessionID;
    bool HasApp = false;

    const UserAuthService* PrimaryAuthService() const;
    void SetPrimaryAuthService(std::optional<std::size_t> index) { m_primary = index; }

    bool IsAuthenticated() const { return !SessionID.empty(); }
    bool IsAnonymous() const;
    bool HasAuthService(std::string_view serviceTypeName) const;
    // The primary provider's type and token, empty when absent.
    std::string PrimaryType() const;
    std::string PrimaryToken() const;
    std::string PrimaryID() const;

    bool Load(const Core::JSONObject& tree);

private:
    std::optional<std::size_t> m_primary;
};

} // namespace Quendle::Corvane
