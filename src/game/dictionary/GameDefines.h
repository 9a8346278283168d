#pragma once
// Game-wide enumerations shared by the round and the dictionary. Plain values; any thread.

#include <cstdint>

struct GameDefines {
    enum class EGameMode : std::int32_t { NotSet = 0, Normal = 1 };
};
