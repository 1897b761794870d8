/*
 * Runs the game loop: each Step advances the clock and then goes through fixed phases, from
 * completions and Starts to fixed steps, Update, LateUpdate and the end of the frame. Components
 * join the per-frame lists when they become enabled and active; raising listToken_ kills their old
 * entries, which Merge sweeps out later. Destroying takes two stages, a request that marks objects
 * and a later pass that delivers OnDisable and OnDestroy and frees them. Since callbacks may
 * destroy anything, objects are held by handle across calls and resolved again. Posted functions
 * are guarded by a mutex; the lists and queues are not.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/app_static.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"

namespace cd {
namespace {
Engine* g_current = nullptr;
}

void LogCallbackFailure(Component* c, const char* what, const char* message) {
    Log::Errorf("{} in {}.{} on '{}': {}", "Exception", c ? c->typeName() : std::string("?"), what,
                c && c->gameObject() ? c->gameObject()->name() : std::string("?"), message);
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    // Thrown before the reset below, so a failed second engine leaves the running one's statics
    // untouched.
    if (g_current) throw std::logic_error("an engine is already running");
    AppStatics::ResetAll();
    g_current = this;
    time_.frameStep = options_.frameStep;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    SceneManager::Init(options_.resources);
}

Engine::~Engine() {
    // Tear down like a quit: every object gets its disable and destroy callbacks.
    for (auto& s : scenes_)
        for (auto& r : s->roots_) r->destroyRequested_ = true;
    while (!scenes_.empty()) UnloadScene(scenes_.back().get());
    // Persistent objects go last, so they outlive those of the loaded scenes.
    if (persistent_) {
        while (!persistent_->roots_.empty()) DestroyGameObjectNow(persistent_->roots_.back().get());
    }
    // Picks up destroys that the teardown callbacks requested; handles already freed resolve to
    // null and are skipped.
    ProcessDestroys();
    // A coroutine handle does not free its frame by itself. g_current is still set here, so
    // destructors of a routine's locals can still reach Current().
    for (auto& slot : routines_)
        if (!slot->dead && slot->h) slot->h.destroy();
    routines_.clear();
    AppStatics::ResetAll();
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

// Null when no engine runs, where Current() throws.
Engine* Engine::TryCurrent() { return g_current; }

// --- the frame -------------------------------------------------------------------------------

void Engine::AdvanceTime() {
    // Only delta and time follow the time scale. With frameStep 0.02 and timeScale 0.5, time grows
    // by 0.01 while unscaledTime and realtime grow by 0.02.
    TimeState& t = time_;
    ++t.frameCount;
    t.unscaledDelta = t.frameStep;
    t.delta = t.frameStep * t.timeScale;
    t.unscaledTime += t.unscaledDelta;
    t.realtime += t.frameStep;
    t.time += t.delta;
}

void Engine::Step() {
    // Restores the earlier value rather than false, so a Step nested in another leaves the flag
    // set for the outer one, and an exception leaving Step still resets it.
    struct InFrame {
        bool& flag;
        bool before;
        explicit InFrame(bool& f) : flag(f), before(f) { flag = true; }
        ~InFrame() { flag = before; }
    } inFrame(inFrame_);
    AdvanceTime();

    phase_ = FramePhase::Completions;
    // Polled before the completions, so what a poll system posts runs in this same frame.
    RunSystems(SystemSlot::Poll);
    RunCompletions();

    phase_ = FramePhase::Start;
    // Before the fixed steps and updates, because WalkList passes over components that have not
    // started.
    RunStarts();

    phase_ = FramePhase::FixedSteps;
    RunFixedSteps();

    phase_ = FramePhase::Update;
    WalkList(updates_, "Update", &Component::Update);
    ResumeRoutines(WaitKind::NextFrame);
    RunDelayedCalls();

    phase_ = FramePhase::LateUpdate;
    WalkList(lateUpdates_, "LateUpdate", &Component::LateUpdate);
    RunSystems(SystemSlot::Late);

    phase_ = FramePhase::EndOfFrame;
    ResumeRoutines(WaitKind::EndOfFrame);
    // Destroys run before scene activation, again after it and again after the queued tasks, so
    // what each stage requested is gone before the next begins.
    ProcessDestroys();
    SceneManager::RunActivations();
    ProcessDestroys();
    // Taken out first, so a task that queues another leaves it for the next frame.
    auto tasks = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& fn : tasks) fn();
    ProcessDestroys();
}

void Engine::RunFrames(int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) Step();
}

void Engine::RunSeconds(double seconds) {
    // The tolerance prevents an extra frame from rounding: ten steps of 0.1 add up to just under
    // 1.0 in doubles, and without it an eleventh would run.
    double end = time_.realtime + seconds - 1e-9;
    while (time_.realtime < end) Step();
}

bool Engine::RunUntil(const std::function<bool()>& condition, int64_t maxFrames) {
    for (int64_t i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        Step();
    }
    // Checks once more after the last step, so a maxFrames of 0 still tests the condition without
    // stepping.
    return condition();
}

void Engine::RunSystems(SystemSlot slot) {
    // Iterates over a copy, so a system may add or remove systems. One removed during the pass
    // still runs in it; one added waits for the next pass.
    auto snapshot = systems_;
    for (auto& s : snapshot) {
        if (s.slot != slot) continue;
        try {
            s.fn();
        } catch (const std::exception& e) {
            Log::Errorf("Exception in an engine system: {}", e.what());
        }
    }
}

void Engine::Post(std::function<void()> fn) {
    std::lock_guard lock(postMutex_);
    posted_.push_back(std::move(fn));
}

void Engine::QueueEndOfFrame(std::function<void()> fn) { endOfFrame_.push_back(std::move(fn)); }

uint64_t Engine::AddSystem(SystemSlot slot, std::function<void()> fn) {
    systems_.push_back({++nextSystemId_, slot, std::move(fn)});
    return nextSystemId_;
}

void Engine::RemoveSystem(uint64_t id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void Engine::RunCompletions() {
    // Loads advance before the batch is taken, so functions posted by them run in this frame.
    SceneManager::AdvanceLoads();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(postMutex_);
        // Swapped out under the lock and run without it, so a callback may call Post; what it
        // posts waits for the next frame.
        batch.swap(posted_);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            Log::Errorf("Exception in a completion callback: {}", e.what());
        }
    }
}

// --- per-frame lists -------------------------------------------------------------------------

bool Engine::EntryLive(const ListEntry& e) {
    // The handle is resolved first because e.c may dangle; it is dereferenced only once the
    // pointers match. The token rejects entries from an earlier enabling: enable, disable, enable
    // takes it from 0 to 3, so the entry made at 1 is dead and the one made at 3 lives.
    return Object::Resolve(e.h) == e.c && e.c->listToken_ == e.token && e.c->enabledCalled_;
}

Engine::ListEntry Engine::MakeEntry(Component* c) {
    return ListEntry{c, c->handle(), c->listToken_, c->type().executionOrder, ++seq_};
}

void Engine::CallbackList::Merge() {
    // A dead entry is counted again on each walk, so even a single one among 10 is swept once
    // stale reaches 6. New entries force a sweep at once.
    if (stale > entries.size() / 2 || !pending.empty()) {
        std::erase_if(entries, [](const ListEntry& e) { return !EntryLive(e); });
        stale = 0;
    }
    for (auto& p : pending) {
        if (!EntryLive(p)) continue;
        // Keep (order, seq) sorted; most entries have order 0 and land at the end.
        auto pos = std::upper_bound(entries.begin(), entries.end(), p, [](const ListEntry& a, const ListEntry& b) {
            // With (order, seq) entries (-10,4), (0,1) and (5,2), a new (0,7) goes in before
            // (5,2).
            return a.order != b.order ? a.order < b.order : a.seq < b.seq;
        });
        entries.insert(pos, p);
    }
    pending.clear();
}

void Engine::WalkList(CallbackList& list, const char* what, void (Component::*method)()) {
    list.Merge();
    size_t n = list.entries.size();
    for (size_t i = 0; i < n; ++i) {
        ListEntry e = list.entries[i];
        if (!EntryLive(e)) {
            ++list.stale;
            continue;
        }
        // Something enabled after this frame's Starts waits for its own Start, and something
        // marked for destruction gets no more per-frame calls though it still exists.
        if (!e.c->started_ || e.c->destroyRequested()) continue;
        SafeCall(e.c, what, [&] { (e.c->*method)(); });
    }
}

void Engine::RunStarts() {
    // Components enabled by one of these Starts start next frame, as anything enabled mid-frame does.
    auto batch = std::move(startQueue_);
    startQueue_.clear();
    // Stable, so equal execution orders keep the order in which they were queued.
    std::stable_sort(batch.begin(), batch.end(),
                     [](const ListEntry& a, const ListEntry& b) { return a.order < b.order; });
    for (auto& e : batch) {
        if (Object::Resolve(e.h) != e.c) continue;
        Component* c = e.c;
        // A component enabled twice before its Start is queued twice; started_ drops the second
        // entry. One disabled meanwhile is skipped and queued again when it is next enabled.
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        SafeCall(c, "Start", [&] { c->Start(); });
    }
}

void Engine::RunFixedSteps() {
    TimeState& t = time_;
    // The cap limits catching up after a long frame: with fixedDelta 0.02 and maximumDelta 0.1, a
    // delta of 0.5 gives 5 steps, not 25, and the excess is dropped. A remainder below one step
    // carries over.
    t.fixedAccumulator += std::min(t.delta, t.maximumDelta);
    // The tolerance absorbs float rounding of a fixed step set from float (1/60 as a float).
    while (t.fixedDelta > 0 && t.fixedAccumulator + 1e-6 >= t.fixedDelta) {
        // May go slightly below zero because of the tolerance; the debt is kept, so rounding does
        // not add up to extra steps.
        t.fixedAccumulator -= t.fixedDelta;
        t.fixedTime += t.fixedDelta;
        t.inFixedStep = true;
        WalkList(fixedUpdates_, "FixedUpdate", &Component::FixedUpdate);
        ResumeRoutines(WaitKind::FixedStep);
        RunSystems(SystemSlot::Physics);
        t.inFixedStep = false;
    }
}

// --- lifecycle -------------------------------------------------------------------------------

void Engine::ComponentActivated(Component* c) {
    if (!c->gameObject_->activeInHierarchy_ || c->destroyRequested()) return;
    if (!c->awoken_) {
        // Set before the call, so an activation from inside Awake cannot run it twice. Awake does
        // not depend on enabled_, and a component that turns itself off in Awake gets no OnEnable.
        c->awoken_ = true;
        SafeCall(c, "Awake", [&] { c->Awake(); });
    }
    ComponentEnabledChanged(c);
}

void Engine::ComponentDeactivated(Component* c) {
    ComponentEnabledChanged(c);
    // Losing the active object ends the routines; merely disabling the component goes through
    // ComponentEnabledChanged alone and leaves them running.
    StopRoutines(c);
}

void Engine::ComponentEnabledChanged(Component* c) {
    bool want = c->enabled_ && c->awoken_ && c->gameObject_->activeInHierarchy_ && !c->destroyedCalled_;
    if (want == c->enabledCalled_) return;
    // Raised before MakeEntry copies it, so older entries die and the new ones match.
    ++c->listToken_;
    // Updated before the callback, so a change made inside OnEnable or OnDisable compares against
    // the new state.
    c->enabledCalled_ = want;
    if (want) {
        uint32_t bits = c->type().callbacks;
        if (bits & kCallsUpdate) updates_.Add(MakeEntry(c));
        if (bits & kCallsLateUpdate) lateUpdates_.Add(MakeEntry(c));
        if (bits & kCallsFixedUpdate) fixedUpdates_.Add(MakeEntry(c));
        if (!c->started_) startQueue_.push_back(MakeEntry(c));
        SafeCall(c, "OnEnable", [&] { c->OnEnable(); });
    } else {
        SafeCall(c, "OnDisable", [&] { c->OnDisable(); });
    }
}

void Engine::RequestDestroy(Object* o, double delaySeconds) {
    if (!o || o->destroyRequested()) return;
    if (delaySeconds > 0) {
        // Timed in game time, so a time scale of 0 holds it back. The object is not marked until
        // the delay is over.
        delayedDestroys_.push_back({o->handle(), time_.time + delaySeconds});
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(o)) {
        go->Walk([](GameObject& g) {
            g.destroyRequested_ = true;
            for (auto& c : g.components_) c->destroyRequested_ = true;
        });
    } else {
        o->destroyRequested_ = true;
    }
    // Only the root is queued; its subtree is marked above and goes with it.
    destroyQueue_.push_back(o->handle());
}

void Engine::ProcessDestroys() {
    // Delayed destroys whose time has come join this frame's batch.
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (time_.time + 1e-9 >= delayedDestroys_[i].at) {
            Handle h = delayedDestroys_[i].h;
            // The next entry slides into slot i, so i stays put.
            delayedDestroys_.erase(delayedDestroys_.begin() + static_cast<long>(i));
            if (Object* o = Object::Resolve(h)) RequestDestroy(o, 0);
        } else {
            ++i;
        }
    }
    while (!destroyQueue_.empty()) {
        // Callbacks may request further destroys; these fill a fresh queue, and the loop goes on
        // until none is left.
        auto batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (Handle h : batch)
            if (Object* o = Object::Resolve(h)) DestroyNow(o);
    }
}

void Engine::DestroyNow(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
}

void Engine::DestroyImmediate(GameObject* go) {
    RequestDestroy(go, 0);
    DestroyGameObjectNow(go);
}

void Engine::DestroyGameObjectNow(GameObject* go) {
    Handle self = go->handle();
    // Marked again because some callers, such as the engine's teardown of the persistent scene,
    // come here without a request.
    go->Walk([](GameObject& g) {
        g.destroyRequested_ = true;
        for (auto& c : g.components_) c->destroyRequested_ = true;
    });
    // Disable callbacks first (the whole subtree), then destroy callbacks, then free.
    // Handles, not Refs: these are gone to everyone else already, but their last callbacks run.
    std::vector<std::pair<Handle, Component*>> comps;
    go->Walk([&](GameObject& g) {
        for (auto& c : g.components_) comps.emplace_back(c->handle(), c.get());
    });
    auto still = [](const std::pair<Handle, Component*>& e) {
        return Object::Resolve(e.first) == e.second ? e.second : nullptr;
    };
    for (auto& r : comps)
        if (Component* c = still(r)) {
            // Also keeps ComponentEnabledChanged from enabling it again during its last callbacks.
            c->destroyedCalled_ = c->awoken_;  // OnDisable sees it is going away
            bool wasEnabled = c->enabledCalled_;
            if (wasEnabled) {
                ++c->listToken_;
                c->enabledCalled_ = false;
                SafeCall(c, "OnDisable", [&] { c->OnDisable(); });
            }
            StopRoutines(c);
            CancelDelayedCalls(c);
        }
    for (auto& r : comps)
        if (Component* c = still(r))
            if (c->awoken_) SafeCall(c, "OnDestroy", [&] { c->OnDestroy(); });
    // A destroy callback may have destroyed the object already; look it up again.
    if (auto* left = static_cast<GameObject*>(Object::Resolve(self))) {
        std::unique_ptr<GameObject> owned = left->DetachSelf();
        owned.reset();
    }
}

void Engine::DestroyComponentNow(Component* c) {
    Handle self = c->handle();
    c->destroyRequested_ = true;
    c->destroyedCalled_ = c->awoken_;
    if (c->enabledCalled_) {
        ++c->listToken_;
        c->enabledCalled_ = false;
        SafeCall(c, "OnDisable", [&] { c->OnDisable(); });
    }
    StopRoutines(c);
    CancelDelayedCalls(c);
    if (c->awoken_) SafeCall(c, "OnDestroy", [&] { c->OnDestroy(); });
    // OnDestroy may have freed the component already.
    auto* still = static_cast<Component*>(Object::Resolve(self));
    if (!still) return;
    GameObject* go = still->gameObject_;
    auto& list = go->components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == still) {
            // Taken off the list before it is freed, so its destructor no longer finds it among
            // the object's components.
            std::unique_ptr<Component> owned = std::move(*it);
            list.erase(it);
            owned.reset();
            return;
        }
    }
}

// --- scenes ----------------------------------------------------------------------------------

Scene* Engine::CreateScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name));
    Scene* s = scenes_.back().get();
    if (!active_) active_ = s;
    return s;
}

Scene* Engine::persistentScene() { return persistent_.get(); }

void Engine::UnloadScene(Scene* scene) {
    // Destroy the roots now: an unload happens at the end of a frame, where destroys run anyway.
    for (auto& r : scene->roots_) RequestDestroy(r.get(), 0);
    while (!scene->roots_.empty()) DestroyGameObjectNow(scene->roots_.back().get());
    ProcessDestroys();
    scene->loaded_ = false;
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](auto& p) { return p.get() == scene; });
    // A scene not in the list, such as the persistent one, is emptied but not freed.
    if (it == scenes_.end()) return;
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    if (active_ == scene) active_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

// --- delayed calls ---------------------------------------------------------------------------

uint64_t Engine::AddDelayedCall(Component* owner, double delay, bool realtime, std::function<void()> fn) {
    double now = realtime ? time_.realtime : time_.time;
    // hasOwner tells a call whose owner has died, which is dropped, from one that never had an
    // owner, which still runs.
    delayedCalls_.push_back({++nextDelayedId_, owner ? owner->handle() : Handle{}, owner != nullptr, now + delay,
                             realtime, std::move(fn)});
    return nextDelayedId_;
}

void Engine::CancelDelayedCall(uint64_t id) {
    // Blanked rather than erased, because RunDelayedCalls may be walking the list by index; it
    // removes blank entries when it finishes.
    for (auto& d : delayedCalls_)
        if (d.id == id) d.fn = nullptr;
}

void Engine::CancelDelayedCalls(Component* owner) {
    Handle h = owner->handle();
    for (auto& d : delayedCalls_)
        if (d.hasOwner && d.owner == h) d.fn = nullptr;
}

void Engine::RunDelayedCalls() {
    // The calls due now run in place, in the order they were made, each checked when its turn
    // comes: one cancelled by an earlier call of this frame, or whose owner's destroy an earlier
    // one requested, does not run. Calls added while these run wait for the next frame.
    const size_t n = delayedCalls_.size();
    for (size_t i = 0; i < n; ++i) {
        DelayedCall& d = delayedCalls_[i];
        if (!d.fn) continue;
        double now = d.realtime ? time_.realtime : time_.time;
        if (now + 1e-9 < d.at) continue;
        auto* owner = d.hasOwner ? static_cast<Component*>(Object::ResolveLive(d.owner)) : nullptr;
        // Taken out of its entry before it runs: a call may add others, which moves the list.
        std::function<void()> fn = std::move(d.fn);
        // A moved-from function need not be empty, and the final sweep relies on emptiness. After
        // fn() runs, d may dangle and must not be used.
        d.fn = nullptr;
        if (d.hasOwner && !owner) continue;
        try {
            fn();
        } catch (const std::exception& e) {
            if (owner)
                LogCallbackFailure(owner, "Invoke", e.what());
            else
                Log::Errorf("Exception in a delayed call: {}", e.what());
        }
    }
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return !d.fn; });
}

}  // namespace cd
