// The routine scheduler: which suspended routine resumes in which phase of the frame.
#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace cd {

// The frame already held is destroyed before the new one is taken over, and the source is left
// empty so that one object owns each frame. Without the self-check, assigning a routine to itself
// would destroy the frame it is about to keep.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

namespace detail {
void Suspend(Routine::Handle h, WaitState wait) { Engine::Current().SuspendCurrent(h, std::move(wait)); }
}  // namespace detail

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    WaitState w{WaitKind::GameSeconds};
    // The deadline is fixed once, at suspension: waiting 0.5 seconds at game time 2.0 stores 2.5,
    // which ResumeRoutines compares with the clock in later frames.
    w.until = Engine::Current().time().time + seconds;
    detail::Suspend(h, std::move(w));
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    WaitState w{WaitKind::RealSeconds};
    w.until = Engine::Current().time().realtime + seconds;
    detail::Suspend(h, std::move(w));
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    WaitState w{WaitKind::Until};
    w.condition = condition;
    detail::Suspend(h, std::move(w));
}

// The child runs at once, inside this call, up to its first suspension. Returning false tells the
// coroutine machinery not to suspend the parent, which covers both a child that ended without
// waiting and one that StartRoutine refused.
bool Routine::await_suspend(Handle parent) {
    Engine& e = Engine::Current();
    // The child belongs to the same component as the routine that awaits it.
    Component* owner = e.CurrentRoutineOwner();
    RoutineHandle child = e.StartRoutine(owner, std::move(*this));
    if (!child || !e.RoutineRunning(child.id)) return false;  // finished at once: go straight on
    WaitState w{WaitKind::Child};
    w.child = child.id;
    detail::Suspend(parent, std::move(w));
    return true;
}

// Stamps the wait with the current frame and walk. ResumeRoutines needs both stamps to keep a
// routine from being resumed again by the very walk in which it started to wait.
void Engine::SuspendCurrent(Routine::Handle h, WaitState wait) {
    wait.setFrame = time_.frameCount;
    wait.setBatch = batch_;
    h.promise().wait = std::move(wait);
}

// Takes over the frame and runs it to its first suspension before returning, so the handle may
// name a routine that has already finished. A refused routine yields an empty handle, and its
// frame is destroyed here because no slot will do it.
RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (owner && (!owner->gameObject()->activeInHierarchy() || owner->destroyRequested())) {
        Log::Errorf("Routine couldn't be started because the object '{}' is inactive", owner->gameObject()->name());
        h.destroy();
        return {};
    }
    auto slot = std::make_unique<RoutineSlot>();
    slot->id = ++nextRoutineId_;
    slot->owner = owner ? owner->handle() : Handle{};
    slot->ownerPtr = owner;
    slot->h = h;
    if (!runningStack_.empty()) slot->parent = runningStack_.back()->id;
    RoutineSlot* raw = slot.get();
    // The slot is listed before the first resume so that code inside the routine can already find
    // it by id. The raw pointer survives growth of the list, since each slot has its own
    // allocation.
    routines_.push_back(std::move(slot));
    uint64_t id = raw->id;
    ResumeSlot(*raw);
    return RoutineHandle{id};
}

bool Engine::RoutineRunning(uint64_t id) const {
    for (auto& s : routines_)
        if (s->id == id) return !s->dead;
    return false;
}

size_t Engine::RoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->dead; }));
}

void Engine::ResumeSlot(RoutineSlot& slot) {
    // While this flag is set, a stop request is only noted, because a frame must not be destroyed
    // while it executes. A routine that stops itself therefore runs on to its next suspension and
    // is finished below.
    slot.running = true;
    runningStack_.push_back(&slot);
    slot.h.resume();
    runningStack_.pop_back();
    slot.running = false;
    if (slot.h.done() || slot.stopRequested) FinishSlot(slot);
}

void Engine::FinishSlot(RoutineSlot& slot) {
    if (slot.dead) return;
    // The error lives in the promise, so it has to be reported before the frame is destroyed. The
    // owner is looked up by handle, as it may be gone by now.
    if (auto err = slot.h.promise().error) {
        auto* owner = static_cast<Component*>(Object::Resolve(slot.owner));
        try {
            std::rethrow_exception(err);
        } catch (const std::exception& ex) {
            if (owner)
                LogCallbackFailure(owner, "routine", ex.what());
            else
                Log::Errorf("Exception in a routine: {}", ex.what());
        } catch (...) {
            LogCallbackFailure(owner, "routine", "unknown error");
        }
    }
    // Marked dead first: destroying the frame runs the destructors of its locals, and a stop call
    // made from one of them must skip this slot. The slot itself stays listed, so indices held by
    // a walk in progress remain valid.
    slot.dead = true;
    slot.h.destroy();
    slot.h = nullptr;
}

void Engine::StopRoutine(RoutineHandle h) {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.dead || s.id != h.id) continue;
        // A child awaited by the stopped routine stops with it.
        uint64_t child = (!s.running && s.h.promise().wait.kind == WaitKind::Child) ? s.h.promise().wait.child : 0;
        if (s.running)
            s.stopRequested = true;
        else
            FinishSlot(s);
        // The child id was copied out earlier because FinishSlot destroys the promise that holds
        // it. The recursion follows the chain: if A awaits B and B awaits C, stopping A stops B
        // and then C.
        if (child) StopRoutine(RoutineHandle{child});
        return;
    }
}

// Awaited children need no separate search here, since they are started with the same owner as
// their parent.
void Engine::StopRoutines(Component* owner) {
    Handle h = owner->handle();
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.dead || !(s.owner == h)) continue;
        if (s.running)
            s.stopRequested = true;
        else
            FinishSlot(s);
    }
}

void Engine::ResumeRoutines(WaitKind phaseKind) {
    // Each walk gets a new number. A routine resumed in walk 7 that waits for another fixed step
    // is stamped 7, fails the 7 < 7 test, and is ready in walk 8, even within the same frame.
    ++batch_;
    const uint64_t batch = batch_;
    const int64_t frame = time_.frameCount;
    // Routines started during this walk are not resumed by it.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot& s = *routines_[i];
        if (s.dead || s.running) continue;
        // The stored pointer is only compared, not followed, until the handle proves that the
        // owner still exists.
        if (s.ownerPtr && Object::Resolve(s.owner) != s.ownerPtr) {
            FinishSlot(s);
            continue;
        }
        // Going away at the end of this frame: it gets no more turns, like its updates.
        if (s.ownerPtr && s.ownerPtr->destroyRequested()) continue;
        const WaitState& w = s.h.promise().wait;
        bool ready = false;
        switch (phaseKind) {
            case WaitKind::EndOfFrame:
                ready = w.kind == WaitKind::EndOfFrame && w.setBatch < batch;
                break;
            case WaitKind::FixedStep:
                ready = w.kind == WaitKind::FixedStep && w.setBatch < batch;
                break;
            default:
                // A wait set in this frame is not ready before the next one, so even a wait of
                // zero seconds skips a frame.
                if (w.setFrame >= frame) break;
                switch (w.kind) {
                    case WaitKind::NextFrame: ready = true; break;
                    // The small tolerance absorbs rounding in the summed frame times: a clock at
                    // 0.4999999999 still meets a deadline of 0.5.
                    case WaitKind::GameSeconds: ready = time_.time + 1e-9 >= w.until; break;
                    case WaitKind::RealSeconds: ready = time_.realtime + 1e-9 >= w.until; break;
                    // A child is listed after its parent. If it ends during this walk, the parent
                    // has already been passed and goes on in the next such walk.
                    case WaitKind::Child: ready = !RoutineRunning(w.child); break;
                    case WaitKind::Until: {
                        try {
                            ready = w.condition();
                        } catch (...) {
                            // Stored as if the routine's body had thrown, so FinishSlot reports it
                            // the same way.
                            s.h.promise().error = std::current_exception();
                            FinishSlot(s);
                            continue;
                        }
                        break;
                    }
                    default: break;
                }
        }
        if (ready) ResumeSlot(s);
    }
    // Drop finished slots now and then, keeping start order for the rest.
    if (runningStack_.empty()) {
        size_t dead = static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return s->dead; }));
        // Sweeping waits until no routine is running, because ResumeSlot still holds a reference
        // to its slot. With 33 dead, a list of 60 is swept (66 > 60) but one of 66 is not.
        if (dead > 32 && dead * 2 > routines_.size())
            std::erase_if(routines_, [](auto& s) { return s->dead; });
    }
}

}  // namespace cd
