/*
 * Runs coroutines on components and checks when each kind of wait resumes, what stops a routine
 * and where an exception from one ends up. The routines push tags into the shared Events() list
 * while the test steps the engine, and the order and number of the tags are compared. A frame is
 * 1/60 s at normal time scale, so the frame counts passed to RunFrames stand for seconds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/time.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;

// Has no callbacks of its own, so it adds nothing to the event list and only carries routines.
struct Host : Component {};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Events().clear();
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

// The tag is taken by value because a coroutine copies such parameters into its own frame. A
// reference could outlive the string it points to once the caller has returned.
Routine WaitGame(double s, std::string tag) {
    co_await WaitForSeconds(s);
    Events().push_back(tag);
}

Routine WaitReal(double s, std::string tag) {
    co_await WaitForSecondsRealtime(s);
    Events().push_back(tag);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameTimeAndItsWaitsButNotRealTime) {
    Engine engine;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    auto* r = GameObject::Create("R")->AddComponent<Recorder>();
    r->label = "r";
    host->StartCoroutine(WaitGame(1.0, "game"));
    host->StartCoroutine(WaitReal(1.0, "real"));
    host->Invoke([] { Events().push_back("invoked"); }, 0.5);
    engine.Step();
    Time::SetTimeScale(0);
    double t0 = Time::time();
    Events().clear();
    // These stand for 2 s of unscaled time, twice what the real-time wait needs, while game time
    // does not move at all.
    engine.RunFrames(120);
    EXPECT_EQ(Time::time(), t0);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
    EXPECT_THAT(Only("real"), ElementsAre("real"));
    EXPECT_TRUE(Only("game").empty());
    EXPECT_TRUE(Only("invoked").empty());
    EXPECT_TRUE(Only("FixedUpdate").empty()) << "no fixed steps while time stands still";
    EXPECT_EQ(Only(":Update").size(), 120u) << "frames still run";
    Time::SetTimeScale(1);
    // With the single step taken before the freeze this makes 61 frames of game time, about 1.017
    // s, enough for both the 1 s wait and the 0.5 s call.
    engine.RunFrames(60);
    EXPECT_THAT(Only("game"), ElementsAre("game"));
    EXPECT_THAT(Only("invoked"), ElementsAre("invoked"));
}

TEST_F(RoutineTest, WaitsResumeInTheirPhaseOfTheFrame) {
    Engine engine;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    auto routine = []() -> Routine {
        Events().push_back("started");
        co_await NextFrame();
        Events().push_back("frame " + std::to_string(Time::frameCount()));
        co_await NextFixedStep();
        Events().push_back(std::string("fixed ") + (Time::inFixedStep() ? "in step" : "outside"));
        co_await EndOfFrame();
        Events().push_back("end of frame");
        int n = 0;
        // Capturing n by reference is sound because n lives in the coroutine's frame, which
        // persists across the wait. The condition is false at 1 and 2 and true at 3.
        co_await WaitUntil([&n] { return ++n == 3; });
        Events().push_back("condition after " + std::to_string(n) + " checks");
    };
    // Makes the frame count 1 before the routine starts, so its first wait ends in frame 2.
    engine.Step();
    host->StartCoroutine(routine());
    EXPECT_THAT(Events(), ElementsAre("started")) << "a routine runs at once up to its first wait";
    engine.RunFrames(6);
    EXPECT_THAT(Events(), ElementsAre("started", "frame 2", "fixed in step", "end of frame", "condition after 3 checks"));
}

TEST_F(RoutineTest, RoutinesStopWithDeactivationDestructionOrTheirHandle) {
    Engine engine;
    auto ticker = [](std::string tag) -> Routine {
        while (true) {
            co_await NextFrame();
            Events().push_back(tag);
        }
    };
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    a->AddComponent<Host>()->StartCoroutine(ticker("a"));
    b->AddComponent<Host>()->StartCoroutine(ticker("b"));
    auto* hc = c->AddComponent<Host>();
    RoutineHandle h = hc->StartCoroutine(ticker("c"));
    engine.RunFrames(2);
    EXPECT_EQ(Only("a").size(), 2u);
    // Three ways to end a routine, one for each object: switching the object off, destroying it,
    // and stopping by handle.
    a->SetActive(false);
    Destroy(b);
    hc->StopCoroutine(h);
    Events().clear();
    engine.RunFrames(3);
    a->SetActive(true);  // reactivating does not bring a stopped routine back
    engine.RunFrames(2);
    EXPECT_THAT(Events(), ElementsAre());
    // The routines are gone altogether, not merely paused.
    EXPECT_EQ(engine.RoutineCount(), 0u);
    // Nothing starts on an inactive object.
    a->SetActive(false);
    // The returned handle tests false when no routine was started.
    EXPECT_FALSE(a->GetComponent<Host>()->StartCoroutine(ticker("never")));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAsAChildAndAFailingRoutineIsLogged) {
    Engine engine;
    LogCapture log;
    auto* host = GameObject::Create("H")->AddComponent<Host>();
    auto parent = []() -> Routine {
        // The parent goes on only after the child has finished its 0.5 s wait, which takes about
        // 30 of the 40 frames run below.
        co_await WaitGame(0.5, "child done");
        Events().push_back("parent done");
        throw std::runtime_error("routine broke");
    };
    host->StartCoroutine(parent());
    engine.RunFrames(40);
    EXPECT_THAT(Events(), ElementsAre("child done", "parent done"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "routine broke"));
    // A routine that ended by throwing is removed like one that finished.
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

}  // namespace
}  // namespace cd::test
