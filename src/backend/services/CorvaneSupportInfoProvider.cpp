/*
 * Adds the current backend user's id, sign-in type and hashed token to a set of support arguments.
 * The arguments are set one after another with early returns, so a missing sign-in service or
 * failed digest still leaves those already set.
 */
#include "backend/services/CorvaneSupportInfoProvider.h"

#include "engine/core/Console.h"

#include <openssl/evp.h>

#include <array>

namespace Quendle::Corvane {

void CorvaneSupportInfoProvider::AppendSupportArgs(Core::SupportArgs& arguments)
{
    // An empty source function is treated as having no user.
    const std::optional<SupportIdentity> user = m_currentUser ? m_currentUser() : std::nullopt;
    if (!user)
        return;
    arguments.Set("currentid", std::to_string(user->CorvaneID));
    if (!user->PrimaryAuthService)
        return;
    arguments.Set("type", user->PrimaryAuthService->Type);
    std::string hashed = HashToken(user->PrimaryAuthService->Token);
    if (hashed.empty()) {
        Engine::Console::Error("Corvane: the support link goes without \"hashedid\"; the digest failed");
        return;
    }
    arguments.Set("hashedid", std::move(hashed));
}

std::string CorvaneSupportInfoProvider::HashToken(std::string_view token)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        return {};
    static constexpr char c_hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(2 * length);
    // The high half of each byte goes first: 0xAF gives index 10, "A", then 15, "F". 32 bytes make
    // 64 digits.
    for (unsigned int i = 0; i < length; ++i) {
        text += c_hex[digest[i] >> 4];
        text += c_hex[digest[i] & 0x0F];
    }
    return text;
}

} // namespace Quendle::Corvane
