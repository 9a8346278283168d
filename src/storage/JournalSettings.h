#pragma once
// The seal key of the save file.
//
// Every record of the save file is sealed with HMAC-SHA1 under this 11-byte key, so that a
// damaged, cut-off or moved record is recognised. The key is the same in every installation
// and must never change: a file sealed under another key loads nothing. The seal detects
// damage; it is not protection against anyone holding the program. The configuration layer
// may set the key once at start-up, before the store is first used (it authors the same
// default); the key is never logged. Main thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace Quendle::Core::Storage {

class JournalSettings {
public:
    static constexpr std::size_t c_sealKeyLength = 11;
    using SealKeyBytes = std::array<std::uint8_t, c_sealKeyLength>;

    // The fixed default, the ASCII text "QV-Journal1".
    static constexpr SealKeyBytes c_defaultSealKey = {'Q', 'V', '-', 'J', 'o', 'u', 'r', 'n', 'a', 'l', '1'};
    static const SealKeyBytes& DefaultSealKey();
    // The key the store seals and checks with.
    static const SealKeyBytes& SealKey();
    // Replaces the key; false (and no change) unless it is exactly 11 bytes.
    static bool SetSealKey(std::span<const std::uint8_t> key);
    // Back to the default.
    static void ResetSealKey();
};

} // namespace Quendle::Core::Storage
