#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace cd {

// The event of a widget (a click, a new value). Scene components subscribe with themselves as
// the owner; a listener whose owner has been destroyed is skipped, so a button that outlives the
// panel that bound it never calls into a dead component.
//   button->onClick.Subscribe(this, [this] { Retry(); });
template <class... Args>
class UiEvent {
public:
    using Fn = std::function<void(Args...)>;

    uint64_t Subscribe(Fn fn) { return event_.Subscribe(std::move(fn)); }
    uint64_t Subscribe(Component* owner, Fn fn) {
        if (!owner) return Subscribe(std::move(fn));
        return event_.Subscribe(owner, [ref = Ref<Component>(owner), fn = std::move(fn)](Args... a) {
            if (ref) fn(a...);
        });
    }
    template <class C>
    requires std::is_base_of_v<Component, C> uint64_t Subscribe(C* owner, void (C::*method)(Args...)) {
        return Subscribe(static_cast<Component*>(owner), [owner, method](Args... a) { (owner->*method)(a...); });
    }

    void Unsubscribe(uint64_t id) { event_.Unsubscribe(id); }
    // Every listener of that owner.
    void Unsubscribe(const Component* owner) { event_.Unsubscribe(static_cast<const void*>(owner)); }
    void Clear() { event_.Clear(); }
    size_t ListenerCount() const { return event_.ListenerCount(); }

    // A listener's exception travels to the caller, as with every event.
    void Invoke(Args... args) { event_.Invoke(args...); }

private:
    Event<Args...> event_;
};

}  // namespace cd
