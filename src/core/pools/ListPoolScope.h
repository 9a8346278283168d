#pragma once
// Borrows a list from ListPool<T> on first use of List() and gives it back when disposed
// or destroyed; a scope that never borrowed gives nothing back. Main thread only.

#include <vector>

#include "core/pools/ListPool.h"

namespace Quendle::Core {

template <class T>
class ListPoolScope {
public:
    ListPoolScope() = default;
    ~ListPoolScope() { Dispose(); }
    ListPoolScope(const ListPoolScope&) = delete;
    ListPoolScope& operator=(const ListPoolScope&) = delete;

    std::vector<T>& List()
    {
        if (m_list == nullptr) {
            m_list = ListPool<T>::Get();
        }
        return *m_list;
    }

    void Dispose()
    {
        if (m_list != nullptr) {
            ListPool<T>::Release(m_list);
            m_list = nullptr;
        }
    }

private:
    std::vector<T>* m_list = nullptr;
};

} // namespace Quendle::Core
