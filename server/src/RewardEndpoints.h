#pragma once
// Rewards: /reward/create makes a reward of one item ("reward": {"user", "amount", "item",
// "data"}) for a player and answers its fresh "guid"; /reward/award claims a reward by
// "guid" and answers it ({"guid", "items": [{"type", "amount", "data"}]}).
//
// A player may create rewards only for themselves or a friend, and may claim only their
// own rewards, once (30010 for a reward that is not theirs or does not exist, 30011 for
// one already claimed). The data is kept as compact JSON text of at most 4 KiB and
// answered as text. Tables are made on first use.

#include "server/src/Endpoint.h"

namespace Zindle::Server {

struct RewardEndpoints {
    static void Register(EndpointTable& table);
};

} // namespace Zindle::Server
