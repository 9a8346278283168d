#pragma once
// Small list operations over std::vector (and std::list where named). The "fast" ones
// trade order for speed: a removed slot takes the last item instead of shifting the rest.
// Random draws come from the game's generator (Engine::Random), lower bound included,
// upper bound excluded. An index outside the list is a programming error and throws
// std::out_of_range. FastRemoveScope walks a list from its end and removes items without
// shifting; the survivors' order is not kept. Main thread only.

#include <algorithm>
#include <list>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"

class ListUtils {
public:
    ListUtils() = delete;

    template <class T>
    static void Add(std::vector<T>& list, const std::type_identity_t<T>& item, int count)
    {
        for (int i = 0; i < count; ++i) {
            list.push_back(item);
        }
    }

    template <class T>
    static void AddIfNotExist(std::vector<T>& list, const std::type_identity_t<T>& item)
    {
        if (std::find(list.begin(), list.end(), item) == list.end()) {
            list.push_back(item);
        }
    }

    // Every item converted to T*; an absent item stays absent, an item that is not a T
    // throws std::bad_cast.
    template <class T, class U>
    static std::vector<T*> CastDownToArray(const std::vector<U*>& list)
    {
        std::vector<T*> cast;
        cast.reserve(list.size());
        for (U* item : list) {
            if (item == nullptr) {
                cast.push_back(nullptr);
                continue;
            }
            T* converted = dynamic_cast<T*>(item);
            if (converted == nullptr) {
                throw std::bad_cast();
            }
            cast.push_back(converted);
        }
        return cast;
    }

    template <class T>
    static bool Empty(const std::vector<T>& list)
    {
        return list.empty();
    }
    template <class T>
    static bool Empty(const std::list<T>& list)
    {
        return list.empty();
    }
    template <class T>
    static bool EmptyOrNull(const std::vector<T>* list)
    {
        return list == nullptr || list->empty();
    }
    template <class T>
    static bool EmptyOrNull(const std::list<T>* list)
    {
        return list == nullptr || list->empty();
    }

    // Grows the capacity to max(max(2 x capacity, 4), minCapacity) when it is below minCapacity.
    template <class T>
    static void EnsureCapacity(std::vector<T>& list, int minCapacity)
    {
        if (minCapacity < 0 || list.capacity() >= static_cast<std::size_t>(minCapacity)) {
            return;
        }
        list.reserve(std::max(std::max(2 * list.capacity(), std::size_t{4}), static_cast<std::size_t>(minCapacity)));
    }

    // Removes, keeping order, every item the exclusion list contains.
    template <class T>
    static void Exclude(std::vector<T>& list, const std::vector<T>& exclusionList)
    {
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const T& item) {
                                      return std::find(exclusionList.begin(), exclusionList.end(), item)
                                          != exclusionList.end();
                                  }),
                   list.end());
    }

    // Moves the last item into `index` and drops the last slot.
    template <class T>
    static void FastErase(std::vector<T>& list, int index)
    {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
            throw std::out_of_range("ListUtils::FastErase: index out of range");
        }
        const auto at = static_cast<std::size_t>(index);
        if (at + 1 != list.size()) {
            list[at] = std::move(list.back());
        }
        list.pop_back();
    }

    // FastErase at the first index of `item`; nothing when it is absent. (For lists of
    // numbers only the index form exists, since the two would be ambiguous.)
    template <class T>
        requires(!std::is_arithmetic_v<T>)
    static void FastErase(std::vector<T>& list, const std::type_identity_t<T>& item)
    {
        const auto found = std::find(list.begin(), list.end(), item);
        if (found != list.end()) {
            FastErase(list, static_cast<int>(found - list.begin()));
        }
    }

    // Like Exclude, with FastErase; the item moved into a freed slot is examined too.
    template <class T>
    static void FastExclude(std::vector<T>& list, const std::vector<T>& exclusionList)
    {
        std::size_t i = 0;
        while (i < list.size()) {
            if (std::find(exclusionList.begin(), exclusionList.end(), list[i]) != exclusionList.end()) {
                FastErase(list, static_cast<int>(i));
            } else {
                ++i;
            }
        }
    }

    // Removes every item that matches; a removed slot takes the last item of the kept part.
    template <class T, class Match>
    static void FastRemoveAll(std::vector<T>& list, Match match)
    {
        std::size_t keep = list.size();
        for (std::size_t idx = list.size(); idx-- > 0;) {
            if (match(list[idx])) {
                --keep;
                if (idx != keep) {
                    list[idx] = std::move(list[keep]);
                }
            }
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(keep), list.end());
    }

    // EnsureCapacity, then the new count in one step: new slots are value-initialised in
    // bulk (zeroed for plain data), never left holding stale storage.
    template <class T>
    static void FastResize(std::vector<T>& list, int size)
    {
        const int target = std::max(size, 0);
        EnsureCapacity(list, target);
        list.resize(static_cast<std::size_t>(target));
    }

    template <class T>
    static T First(const std::vector<T>& list)
    {
        return list.empty() ? T{} : list.front();
    }

    // The list's element storage, for bulk reads and writes of its [0, size) items.
    template <class T>
    static T* GetBackingArray(std::vector<T>& list)
    {
        return list.data();
    }

    // Stable insertion sort; comparison(a, b) > 0 means a goes after b.
    template <class T, class Comparison>
    static void InsertionSort(std::vector<T>& list, Comparison comparison)
    {
        for (std::size_t i = 1; i < list.size(); ++i) {
            T item = std::move(list[i]);
            std::size_t j = i;
            while (j > 0 && comparison(list[j - 1], item) > 0) {
                list[j] = std::move(list[j - 1]);
                --j;
            }
            list[j] = std::move(item);
        }
    }

    // The item countBack places before the last, or the default value past either end.
    template <class T>
    static T Last(const std::vector<T>& list, int countBack = 0)
    {
        if (countBack < 0 || static_cast<std::size_t>(countBack) >= list.size()) {
            return T{};
        }
        return list[list.size() - 1 - static_cast<std::size_t>(countBack)];
    }

    template <class T>
    static T PopLast(std::vector<T>& list)
    {
        if (list.empty()) {
            throw std::out_of_range("ListUtils::PopLast: the list is empty");
        }
        T last = std::move(list.back());
        list.pop_back();
        return last;
    }

    template <class T>
    static T RandomItem(const std::vector<T>& list)
    {
        if (list.empty()) {
            return T{};
        }
        return list[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(list.size())))];
    }

    // An item drawn from [startIndex, size); the default value when startIndex is past the
    // end. A negative startIndex counts as 0.
    template <class T>
    static T RandomItem(const std::vector<T>& array, int startIndex)
    {
        const int start = std::max(startIndex, 0);
        if (static_cast<std::size_t>(start) >= array.size()) {
            return T{};
        }
        return array[static_cast<std::size_t>(Engine::Random::Range(start, static_cast<int>(array.size())))];
    }

    // Drops last items, or appends default-constructed ones, until the count is targetSize.
    template <class T>
    static void Resize(std::vector<T>& list, int targetSize)
    {
        list.resize(static_cast<std::size_t>(std::max(targetSize, 0)));
    }

    // Shows or hides the object of every component that still exists.
    template <class C>
        requires std::is_base_of_v<Engine::Component, C>
    static void SetActive(const std::vector<Engine::Handle<C>>& list, bool active)
    {
        for (const Engine::Handle<C>& component : list) {
            if (component) {
                component->gameObject().SetActive(active);
            }
        }
    }

    // Shows or hides every scene object that still exists.
    static void SetActive(const std::vector<Engine::Handle<Engine::GameObject>>& list, bool active)
    {
        for (const Engine::Handle<Engine::GameObject>& object : list) {
            if (object) {
                object->SetActive(active);
            }
        }
    }

    template <class T>
    static void Shuffle(std::vector<T>& list)
    {
        std::size_t n = list.size();
        while (n > 1) {
            const auto r = static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(n)));
            --n;
            std::swap(list[r], list[n]);
        }
    }

    template <class T>
    class FastRemoveScope {
    public:
        explicit FastRemoveScope(std::vector<T>& list)
            : m_index(static_cast<int>(list.size()))
            , m_finalCount(static_cast<int>(list.size()))
            , m_list(&list)
        {
        }
        ~FastRemoveScope() { Dispose(); }
        FastRemoveScope(const FastRemoveScope&) = delete;
        FastRemoveScope& operator=(const FastRemoveScope&) = delete;

        // Steps one item towards the start; false, with the default value, once it is passed.
        bool GetNext(T& item)
        {
            if (m_index > -1) {
                --m_index;
            }
            if (m_index < 0) {
                item = T{};
                return false;
            }
            item = (*m_list)[static_cast<std::size_t>(m_index)];
            return true;
        }

        // Removes the item GetNext returned last by moving the last kept item over it.
        void RemoveCurrent()
        {
            if (m_list == nullptr || m_index < 0 || m_index >= m_finalCount) {
                throw std::out_of_range("FastRemoveScope::RemoveCurrent: no current item");
            }
            const auto current = static_cast<std::size_t>(m_index);
            const auto last = static_cast<std::size_t>(m_finalCount - 1);
            if (current != last) {
                (*m_list)[current] = std::move((*m_list)[last]);
            }
            --m_finalCount;
        }

        // Drops the removed slots at the end; later calls do nothing.
        void Dispose()
        {
            if (m_list != nullptr) {
                m_list->erase(m_list->begin() + m_finalCount, m_list->end());
                m_list = nullptr;
            }
        }

    private:
        int m_index;
        int m_finalCount;
        std::vector<T>* m_list;
    };
};
