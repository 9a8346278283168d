#pragma once
// Multicast events: an ordered list of callbacks raised together.
//
// Add appends a callback (the same callable may be added more than once) and returns a
// token; Remove takes the token back and ignores tokens it does not know. Raise runs the
// callbacks over a snapshot taken when it starts, so callbacks added or removed during a
// raise do not change that raise. A callback that throws stops the later ones and the
// exception reaches the caller of Raise. Main thread only.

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

    EventToken Add(Callback callback)
    {
        auto next = std::make_shared<Entries>(*m_entries);
        EventToken token{++m_lastId};
        next->push_back({token, std::make_shared<const Callback>(std::move(callback))});
        m_entries = std::move(next);
        return token;
    }

    void Remove(EventToken token)
    {
        for (std::size_t i = 0; i < m_entries->size(); ++i) {
            if ((*m_entries)[i].token == token) {
                auto next = std::make_shared<Entries>(*m_entries);
                next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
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
        // one is the snapshot.
        const std::shared_ptr<const Entries> snapshot = m_entries;
        for (const Entry& entry : *snapshot)
            (*entry.callback)(args...);
    }

private:
    struct Entry {
        EventToken token;
        std::shared_ptr<const Callback> callback;
    };
    using Entries = std::vector<Entry>;

    std::shared_ptr<Entries> m_entries = std::make_shared<Entries>();
    std::uint64_t m_lastId = 0;
};

} // namespace Engine
