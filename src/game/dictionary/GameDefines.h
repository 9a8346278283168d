#pragma once
// The game-wide definitions live with the round; this path stays for existing includes.

#include "game/round/GameDefines.h"
