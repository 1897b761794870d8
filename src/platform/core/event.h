#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/app_static.h"

namespace cd {

// A multicast event. Listeners are called in subscription order, over a snapshot, so a listener
// may subscribe or unsubscribe others while the event runs (a removed one is skipped).
// A listener's exception travels to the code that raised the event, like any other failure.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    // Subscribes with an owner key; Unsubscribe(owner) removes every listener of that owner.
    uint64_t Subscribe(const void* owner, Fn fn) {
        uint64_t id = ++nextId_;
        listeners_.push_back({id, owner, std::move(fn)});
        return id;
    }
    uint64_t Subscribe(Fn fn) { return Subscribe(nullptr, std::move(fn)); }
    template <class C>
    uint64_t Subscribe(C* owner, void (C::*method)(Args...)) {
        return Subscribe(owner, [owner, method](Args... a) { (owner->*method)(a...); });
    }

    void Unsubscribe(uint64_t id) { Remove([id](const Listener& l) { return l.id == id; }); }
    void Unsubscribe(const void* owner) {
        if (owner) Remove([owner](const Listener& l) { return l.owner == owner; });
    }
    void Clear() { listeners_.clear(); }

    size_t ListenerCount() const { return listeners_.size(); }
    bool Empty() const { return listeners_.empty(); }

    void Invoke(Args... args) {
        auto snapshot = listeners_;
        for (auto& l : snapshot) {
            if (!Contains(l.id)) continue;
            l.fn(args...);
        }
    }

private:
    struct Listener {
        uint64_t id;
        const void* owner;
        Fn fn;
    };

    template <class P>
    void Remove(P pred) {
        std::erase_if(listeners_, pred);
    }
    bool Contains(uint64_t id) const {
        for (auto& l : listeners_)
            if (l.id == id) return true;
        return false;
    }

    std::vector<Listener> listeners_;
    uint64_t nextId_ = 0;
};

// An event that lives for the application run: its listeners are dropped when a new run starts.
//   static inline StaticEvent<> Inited;
template <class... Args>
class StaticEvent : public Event<Args...> {
public:
    StaticEvent() {
        AppStatics::Register([this] { this->Clear(); });
    }
    StaticEvent(const StaticEvent&) = delete;
    StaticEvent& operator=(const StaticEvent&) = delete;
};

}  // namespace cd
