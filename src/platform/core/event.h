#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/app_static.h"
#include "platform/core/object.h"

namespace cd {

using SubscriptionId = uint64_t;

namespace detail {
// One count for every event of the process: an id names one subscription of one event for ever,
// so an id kept from before a move (of either event) never removes another listener.
inline SubscriptionId NextSubscriptionId() {
    static std::atomic<SubscriptionId> next{0};
    return ++next;
}
}  // namespace detail

// A multicast event whose subscriptions know their subscriber.
//
// Owners. Subscribe(owner, ...) takes an engine object (a component, a scene object, any Object)
// and keeps only its weak handle, under the lifetime rule of ref.h: once the owner's destroy has
// been requested it is gone, so the listener is never called again and its entry is dropped. So
// a component needs no unsubscribe for its lifetime's sake, only where it must stop listening
// while alive (when disabled, say). Owners are engine objects only; anything else
// subscribes with SubscribeUnowned and unsubscribes by the returned id before it goes away.
//
// Raising. Listeners run in subscription order. A raise calls the listeners subscribed when it
// started that are still subscribed, with a live owner, when their turn comes: one removed or
// destroyed by an earlier listener of the same raise is skipped; one subscribed during the raise
// is first called by the next raise. A listener may raise the same event again: that nested raise
// runs over the listeners of that moment, then the outer one goes on where it was; more than
// kMaxDepth raises deep throws, since such a listener would never stop. A listener may destroy
// the event itself: the raise then ends without touching it. A listener's exception travels to the
// code that raised the event and the rest of that raise is skipped.
//
// Cost. A raise copies and allocates nothing: it walks the list by index and calls each function
// where it lies (on the heap, so a subscription made meanwhile may grow the list). Removals during
// a raise leave blank entries that are swept when the outermost raise ends.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;
    static constexpr int kMaxDepth = 32;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Moves take the listeners along; not from inside a raise of either event.
    Event(Event&& other) noexcept { Take(other); }
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            Abandon();
            Take(other);
        }
        return *this;
    }
    ~Event() { Abandon(); }

    SubscriptionId Subscribe(const Object* owner, Fn fn) {
        if (!owner)
            throw std::invalid_argument("an event listener needs an owner; use SubscribeUnowned for one that has none");
        return Add(owner->handle(), std::move(fn));
    }
    template <class C, class M>
    requires std::derived_from<C, Object> && std::derived_from<C, M> SubscriptionId
    Subscribe(C* owner, void (M::*method)(Args...)) {
        return Subscribe(owner, Fn([owner, method](Args... a) { (owner->*method)(a...); }));
    }
    // A listener that no engine object owns: it is called until unsubscribed by its id.
    SubscriptionId SubscribeUnowned(Fn fn) { return Add(Handle{}, std::move(fn)); }

    void Unsubscribe(SubscriptionId id) {
        if (id == 0) return;
        for (auto& l : listeners_)
            if (l.id == id) {
                Blank(l);
                break;
            }
        SweepUnlessRaising();
    }
    // Every listener of that owner.
    void Unsubscribe(const Object* owner) {
        if (!owner) return;
        for (auto& l : listeners_)
            if (l.id != 0 && l.owner == owner->handle()) Blank(l);
        SweepUnlessRaising();
    }
    void Clear() {
        for (auto& l : listeners_) Blank(l);
        SweepUnlessRaising();
    }

    // Listeners a raise would call now.
    size_t ListenerCount() const {
        size_t n = 0;
        for (auto& l : listeners_)
            if (Callable(l)) ++n;
        return n;
    }
    bool Empty() const { return ListenerCount() == 0; }

    void Invoke(Args... args) {
        if (listeners_.empty()) return;
        if (depth_ >= kMaxDepth)
            throw std::runtime_error("an event was raised again from its own listeners more than " +
                                     std::to_string(kMaxDepth) + " deep");
        bool gone = false;
        Raise raise(*this, gone);
        const size_t count = listeners_.size();
        for (size_t i = 0; i < count; ++i) {
            // Indexed afresh each time: the last call may have grown the list.
            Listener& l = listeners_[i];
            if (l.id == 0) continue;
            if (!Callable(l)) {
                Blank(l);
                continue;
            }
            Fn& fn = *l.fn;
            fn(args...);
            if (gone) return;
        }
    }

private:
    struct Listener {
        SubscriptionId id;  // 0 once removed
        Handle owner;       // null for an unowned listener
        std::unique_ptr<Fn> fn;
    };

    // One raise in progress: counts the depth, links the flag that tells it the event is gone,
    // and sweeps blanks when the outermost raise ends (also when a listener throws).
    struct Raise {
        Event& event;
        bool& gone;
        bool* outerGone;
        Raise(Event& e, bool& g) : event(e), gone(g), outerGone(e.gone_) {
            event.gone_ = &gone;
            ++event.depth_;
        }
        ~Raise() {
            if (gone) {
                if (outerGone) *outerGone = true;
                return;
            }
            event.gone_ = outerGone;
            if (--event.depth_ == 0 && event.blanks_) event.Sweep();
        }
        Raise(const Raise&) = delete;
        Raise& operator=(const Raise&) = delete;
    };

    static bool OwnerAlive(Handle h) { return Object::ResolveLive(h) != nullptr; }
    static bool Callable(const Listener& l) { return l.id != 0 && (l.owner.generation == 0 || OwnerAlive(l.owner)); }

    SubscriptionId Add(Handle owner, Fn fn) {
        // Entries of destroyed owners go before the list grows, so a rarely raised event of the
        // whole run does not collect them scene after scene.
        if (depth_ == 0 && listeners_.size() == listeners_.capacity()) {
            std::erase_if(listeners_, [](const Listener& l) { return !Callable(l); });
            blanks_ = false;
        }
        SubscriptionId id = detail::NextSubscriptionId();
        listeners_.push_back({id, owner, std::make_unique<Fn>(std::move(fn))});
        return id;
    }
    // The function stays alive until the sweep: it may be the one running.
    void Blank(Listener& l) {
        if (l.id == 0) return;
        l.id = 0;
        blanks_ = true;
    }
    void SweepUnlessRaising() {
        if (depth_ == 0 && blanks_) Sweep();
    }
    void Sweep() {
        std::erase_if(listeners_, [](const Listener& l) { return l.id == 0; });
        blanks_ = false;
    }
    // Tells raises in progress that this event's listeners are gone.
    void Abandon() {
        if (gone_) *gone_ = true;
        gone_ = nullptr;
        depth_ = 0;
    }
    void Take(Event& other) {
        other.Abandon();
        listeners_ = std::move(other.listeners_);
        other.listeners_.clear();
        blanks_ = std::exchange(other.blanks_, false);
        SweepUnlessRaising();
    }

    std::vector<Listener> listeners_;
    int depth_ = 0;
    bool blanks_ = false;
    bool* gone_ = nullptr;  // the innermost raise's flag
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
