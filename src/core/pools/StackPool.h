#pragma once
// A process-wide pool of stacks per element type, created at first use. A released stack
// is emptied; the storage behind it keeps its capacity. Main thread only.

#include <stack>
#include <vector>

#include "core/pools/ObjectPool.h"

namespace Quendle::Core {

template <class T>
class StackPool {
public:
    using Stack = std::stack<T, std::vector<T>>;

    StackPool() = delete;

    static Stack* Get() { return Pool().Get(); }
    static void Release(Stack* stack) { Pool().Release(stack); }

private:
    static ObjectPool<Stack>& Pool()
    {
        static ObjectPool<Stack> s_StackPool({}, [](Stack& stack) {
            while (!stack.empty()) {
                stack.pop();
            }
        });
        return s_StackPool;
    }
};

} // namespace Quendle::Core
