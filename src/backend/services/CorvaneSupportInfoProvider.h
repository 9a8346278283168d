#pragma once
// Adds the backend identity to the customer-support link.
//
// With no current backend user it adds nothing. Otherwise it sets "currentid" to the
// user's backend id in decimal and, when the user has a primary sign-in service, "type" to
// that service's type name and "hashedid" to the SHA-256 digest of its token (UTF-8 bytes)
// as 64 upper-case hexadecimal digits. The token itself is never added. The current user is
// asked for at every call through the source given at construction (the user service's
// current user); the source must outlive the provider. Main thread only.

#include "core/platform/ISupportInfoProvider.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Quendle::Corvane {

// What the support link needs to know of the current backend user.
struct SupportIdentity {
    struct AuthService {
        std::string Type;
        std::string Token;
    };

    std::int64_t CorvaneID = -1;
    std::optional<AuthService> PrimaryAuthService;
};

class CorvaneSupportInfoProvider final : public Core::ISupportInfoProvider {
public:
    using CurrentUserSource = std::function<std::optional<SupportIdentity>()>;

    explicit CorvaneSupportInfoProvider(CurrentUserSource currentUser) : m_currentUser(std::move(currentUser)) {}

    void AppendSupportArgs(Core::SupportArgs& arguments) override;

    // The SHA-256 digest of the text's bytes as 64 upper-case hexadecimal digits; empty when
    // the digest cannot be made.
    static std::string HashToken(std::string_view token);

private:
    CurrentUserSource m_currentUser;
};

} // namespace Quendle::Corvane
