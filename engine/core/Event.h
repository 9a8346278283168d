#pragma once
// Multicast events: an ordered list of callbacks raised together.
//
// Add appends a callback (the same callable may be added more than once) and returns a
// token; Remove takes the token back and ignores tokens it does not know. Raise runs the
// callbacks over a snapshot taken when it starts, so callbacks added or removed during a
// raise do not change that raise. A callback added with an owner (a component or scene
// object) runs only while that owner lives: it is checked before each call, so a listener
// that an earlier one destroyed in the same raise is skipped, and it leaves the list when
// the list next changes. Raise lets a callback's exception stop the later ones
// and reach its caller; RaiseGuarded hands each exception to a handler and goes on. The
// event itself may be destroyed by one of its callbacks during a raise. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Engine {

struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const noexcept { return id != 0; }
    friend bool operator==(EventToken, EventToken) = default;
};

template <typename... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    EventToken Add(Callback callback) { return Append(std::move(callback), false, {}); }
    // `callback` is skipped from the moment `owner` is destroyed.
    EventToken Add(Object& owner, Callback callback) { return Append(std::move(callback), true, Handle<Object>(owner)); }

    void Remove(EventToken token)
    {
        for (const Entry& entry : *m_entries) {
            if (entry.token == token) {
                auto next = std::make_shared<Entries>();
                next->reserve(m_entries->size() - 1);
                for (const Entry& kept : *m_entries) {
                    if (kept.token != token && kept.Live())
                        next->push_back(kept);
                }
                m_entries = std::move(next);
                return;
            }
        }
    }

    void Clear() { m_entries = std::make_shared<Entries>(); }
    std::size_t Count() const noexcept { return m_entries->size(); }

    void Raise(Args... args) const
    {
        // Add and Remove replace the list instead of changing it, so holding the current
        // one is the snapshot; nothing of this event is read after a callback runs.
        const std::shared_ptr<const Entries> snapshot = m_entries;
        for (const Entry& entry : *snapshot) {
            if (entry.Live())
                (*entry.callback)(args...);
        }
    }

    // Like Raise, but an exception escaping a callback goes to `onError()`, called inside
    // the catch block (std::current_exception() is the escaped one), and the later
    // callbacks still run.
    template <typename OnError>
    void RaiseGuarded(OnError&& onError, Args... args) const
    {
        const std::shared_ptr<const Entries> snapshot = m_entries;
        for (const Entry& entry : *snapshot) {
            if (!entry.Live())
                continue;
            try {
                (*entry.callback)(args...);
            } catch (...) {
                onError();
            }
        }
    }

private:
    struct Entry {
        EventToken token;
        std::shared_ptr<const Callback> callback;
        bool bound = false;
        Handle<Object> owner;

        bool Live() const noexcept { return !bound || static_cast<bool>(owner); }
    };
    using Entries = std::vector<Entry>;

    EventToken Append(Callback callback, bool bound, Handle<Object> owner)
    {
        auto next = std::make_shared<Entries>();
        next->reserve(m_entries->size() + 1);
        for (const Entry& kept : *m_entries) {
            if (kept.Live())
                next->push_back(kept);
        }
        EventToken token{++m_lastId};
        next->push_back({token, std::make_shared<const Callback>(std::move(callback)), bound, std::move(owner)});
        m_entries = std::move(next);
        return token;
    }

    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
    std::uint64_t m_lastId = 0;
};

} // namespace Engine
