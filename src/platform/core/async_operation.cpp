/*
 * Marks an operation done once and hands its callbacks to the engine's post queue. The posted
 * closures share ownership of the operation, so it must itself be held by a shared_ptr.
 */
#include "platform/core/async_operation.h"

#include "platform/core/engine.h"

namespace cd {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (done_) {
        auto self = shared_from_this();
        Engine::Current().Post([self, fn = std::move(fn)] { fn(*self); });
        return;
    }
    callbacks_.push_back(std::move(fn));
}

void AsyncOperation::Complete(std::string error) {
    // A second completion is ignored, so the first error text stands.
    if (done_) return;
    done_ = true;
    progress_ = 1.0f;
    error_ = std::move(error);
    auto callbacks = std::move(callbacks_);
    callbacks_.clear();
    if (callbacks.empty()) return;
    // Callbacks run on the main thread in the next completion phase.
    auto self = shared_from_this();
    Engine::Current().Post([self, callbacks = std::move(callbacks)] {
        for (auto& fn : callbacks) fn(*self);
    });
}

}  // namespace cd
