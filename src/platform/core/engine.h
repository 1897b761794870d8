#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/async_operation.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace cd {

struct EngineOptions {
    double frameStep = 1.0 / 60.0;  // the headless frame length; real time advances by it too
    std::filesystem::path resources;  // built-in resources; empty: the source tree's resources/
};

// The phases of one frame, in the order Engine::Step runs them. Every part of the engine and of
// the game relies on this order; it is written down here and nowhere else.
enum class FramePhase {
    Completions,  // asynchronous completions that became ready, in the order they did
    Start,        // Start of components that have not started yet
    FixedSteps,   // zero or more: FixedUpdate, fixed-step routines, physics, trigger callbacks
    Update,       // Update, then routines waiting for the next frame, seconds or a condition
    LateUpdate,   // LateUpdate, then the engine's late systems (audio, ...)
    EndOfFrame,   // end-of-frame routines, deferred destroys, scene activations
};

// Engine-layer services that hook into the frame.
enum class SystemSlot {
    Poll,     // before the completions: downloads and other outside work polled for progress
    Physics,  // inside each fixed step, after FixedUpdate and the fixed-step routines
    Late,     // after LateUpdate
};

class SceneBuilderHooks;

// One application run. Creating an engine starts a run: every registered static is reset, so a
// test that makes an engine sees nothing of the one before.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    void Step();
    void RunFrames(int64_t frames);
    // Runs frames until this much real time has passed.
    void RunSeconds(double seconds);
    // Runs until the condition holds; false if it still did not after maxFrames.
    bool RunUntil(const std::function<bool()>& condition, int64_t maxFrames = 100000);

    TimeState& time() { return time_; }
    const EngineOptions& options() const { return options_; }
    FramePhase phase() const { return phase_; }
    // True while Step runs: work asked for now can wait for the end of the frame.
    bool InFrame() const { return inFrame_; }

    // Runs fn in the completion phase of the next frame. Safe to call from any thread.
    void Post(std::function<void()> fn);
    uint64_t AddSystem(SystemSlot slot, std::function<void()> fn);
    void RemoveSystem(uint64_t id);

    // --- scenes (SceneManager is the game's face of these) ---
    Scene* CreateScene(const std::string& name);
    Scene* activeScene() const { return active_; }
    void SetActiveScene(Scene* s) { active_ = s; }
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* persistentScene();
    // Names of the scenes loaded in this run, in load order.
    const std::vector<std::string>& loadHistory() const { return loadHistory_; }

    // --- lifecycle plumbing used by GameObject, Component and the scene loader ---
    void ComponentActivated(Component* c);   // object became active in the hierarchy
    void ComponentDeactivated(Component* c); // object left the active hierarchy
    void ComponentEnabledChanged(Component* c);
    void RequestDestroy(Object* o, double delaySeconds);
    void DestroyImmediate(GameObject* go);
    void UnloadScene(Scene* scene);
    void QueueEndOfFrame(std::function<void()> fn);

    template <class F>
    void SafeCall(Component* c, const char* what, F&& f);

    // --- routines and delayed calls ---
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutines(Component* owner);
    void SuspendCurrent(Routine::Handle h, WaitState wait);
    bool RoutineRunning(uint64_t id) const;
    Component* CurrentRoutineOwner() const { return runningStack_.empty() ? nullptr : runningStack_.back()->ownerPtr; }
    size_t RoutineCount() const;
    uint64_t AddDelayedCall(Component* owner, double delay, bool realtime, std::function<void()> fn);
    void CancelDelayedCall(uint64_t id);
    void CancelDelayedCalls(Component* owner);

private:
    struct ListEntry {
        Component* c;
        Handle h;
        uint32_t token;
        int order;
        uint64_t seq;
    };
    // Components with one per-frame callback, in execution order. Entries added while the list
    // is walked wait in `pending` until the next walk; removed ones go stale and are skipped.
    struct CallbackList {
        std::vector<ListEntry> entries;
        std::vector<ListEntry> pending;
        size_t stale = 0;
        void Add(const ListEntry& e) { pending.push_back(e); }
        void Merge();
    };
    struct RoutineSlot {
        uint64_t id;
        Handle owner;
        Component* ownerPtr;
        Routine::Handle h;
        uint64_t parent = 0;
        bool running = false;
        bool stopRequested = false;
        bool dead = false;
    };
    struct DelayedCall {
        uint64_t id;
        Handle owner;
        bool hasOwner;
        double at;
        bool realtime;
        std::function<void()> fn;
    };
    struct DelayedDestroy {
        Handle h;
        double at;
    };
    struct System {
        uint64_t id;
        SystemSlot slot;
        std::function<void()> fn;
    };

    static bool EntryLive(const ListEntry& e);
    ListEntry MakeEntry(Component* c);
    void WalkList(CallbackList& list, const char* what, void (Component::*method)());
    void RunSystems(SystemSlot slot);
    void RunCompletions();
    void RunStarts();
    void RunFixedSteps();
    void ResumeRoutines(WaitKind phaseKind);
    void ResumeSlot(RoutineSlot& slot);
    void FinishSlot(RoutineSlot& slot);
    void RunDelayedCalls();
    void ProcessDestroys();
    void DestroyNow(Object* o);
    void DestroyGameObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void AdvanceTime();

    EngineOptions options_;
    TimeState time_;
    FramePhase phase_ = FramePhase::Completions;
    bool inFrame_ = false;
    uint64_t seq_ = 0;

    CallbackList updates_, lateUpdates_, fixedUpdates_;
    std::vector<ListEntry> startQueue_;

    std::vector<std::unique_ptr<RoutineSlot>> routines_;
    std::vector<RoutineSlot*> runningStack_;
    uint64_t nextRoutineId_ = 0;
    uint64_t batch_ = 0;

    std::vector<DelayedCall> delayedCalls_;
    uint64_t nextDelayedId_ = 0;
    std::vector<Handle> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::function<void()>> endOfFrame_;

    std::mutex postMutex_;
    std::deque<std::function<void()>> posted_;
    std::vector<System> systems_;
    uint64_t nextSystemId_ = 0;

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> persistent_;
    Scene* active_ = nullptr;
    std::vector<std::string> loadHistory_;

    friend class SceneManager;
};

void LogCallbackFailure(Component* c, const char* what, const char* message);

template <class F>
void Engine::SafeCall(Component* c, const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogCallbackFailure(c, what, e.what());
    } catch (...) {
        LogCallbackFailure(c, what, "unknown error");
    }
}

}  // namespace cd
