#pragma once
// An older debugging shim much game code still calls. Assert and Break do nothing; the
// first use of the class declares the "Debug" log category.

namespace Quendle::Core {

class Debug {
public:
    Debug() = delete;

    static int DebugCategory();
    static void Assert(bool condition);
    static void Break();
};

} // namespace Quendle::Core
