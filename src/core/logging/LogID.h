#pragma once
// The core library's log categories. The first call of any accessor creates all four
// placeholder categories, in the order Core, GameObjectPool, Platform, Analytics, so
// their ids depend on when the core library first logs.

namespace Quendle::Core {

class LogID {
public:
    LogID() = delete;

    static int CORE();
    static int GAME_OBJECT_POOL();
    static int PLATFORM();
    static int ANALYTICS();
};

} // namespace Quendle::Core
