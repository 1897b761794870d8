#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/event.h"

namespace cd::app {

// The listeners a run, which is no engine object, puts on the game's events: all are taken off
// again when the set goes.
class UnownedListeners {
public:
    UnownedListeners() = default;
    ~UnownedListeners() {
        for (auto& off : off_) off();
    }
    UnownedListeners(const UnownedListeners&) = delete;
    UnownedListeners& operator=(const UnownedListeners&) = delete;

    // The id, for a listener that is to stop earlier.
    template <class E, class F>
    SubscriptionId Listen(E& event, F&& fn) {
        SubscriptionId id = event.SubscribeUnowned(std::forward<F>(fn));
        off_.push_back([&event, id] { event.Unsubscribe(id); });
        return id;
    }

private:
    std::vector<std::function<void()>> off_;
};

}  // namespace cd::app
