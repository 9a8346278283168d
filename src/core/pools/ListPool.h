#pragma once
// A process-wide pool of lists (std::vector) per element type, created at first use. A
// released list is cleared; its capacity stays. Main thread only.

#include <vector>

#include "core/pools/ObjectPool.h"

namespace Quendle::Core {

template <class T>
class ListPool {
public:
    ListPool() = delete;

    static std::vector<T>* Get() { return Pool().Get(); }
    static void Release(std::vector<T>* list) { Pool().Release(list); }

private:
    static ObjectPool<std::vector<T>>& Pool()
    {
        static ObjectPool<std::vector<T>> s_ListPool({}, [](std::vector<T>& list) { list.clear(); });
        return s_ListPool;
    }
};

} // namespace Quendle::Core
