/*
 * Checks how scenes, objects and components live and die by driving an Engine frame by frame and
 * comparing the order of the callbacks it makes. Recorder components and small probe components
 * write lines such as "root:Awake" into the shared Events() log, and Only() narrows that log to
 * the lines containing a given text. A test builds its Engine first, creates objects, calls Step()
 * or RunFrames() to let time pass, then reads the log, a Ref or a transform. Clearing the log
 * between steps matters, since the expectations compare whole sequences and leftovers from set-up
 * would break them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_fixture.h"
#include "platform/core/scene_file.h"
#include "platform/core/time.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;

class LifecycleTest : public ::testing::Test {
protected:
    // The log outlives a single test, so it is emptied here; otherwise the first exact comparison
    // would also see the callbacks of the test that ran before.
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Events().clear();
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

TEST_F(LifecycleTest, SceneLoadAwakensEveryObjectBeforeAnyStartsAndResolvesReferences) {
    Engine engine(FixtureOptions());
    ASSERT_TRUE(SceneManager::LoadScene("lifecycle"));
    EXPECT_TRUE(Events().empty()) << "an immediate load lands at the end of the frame";
    engine.Step();
    // Awake and OnEnable come object by object, parents first; the inactive object stays asleep.
    EXPECT_THAT(Events(), ElementsAre("root:Awake(peer=Child)", "root:OnEnable", "child:Awake", "child:OnEnable",
                                      "tpl:Awake(peer=Part)", "tpl:OnEnable", "tpl-part:Awake", "tpl-part:OnEnable"));
    Events().clear();
    // The load landed at the end of the previous frame, after that frame's Start pass, so the
    // Starts come only in this second frame. The filter is needed because the same frame also logs
    // updates.
    engine.Step();
    EXPECT_THAT(Only(":Start"), ElementsAre("root:Start", "child:Start", "tpl:Start", "tpl-part:Start"));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "lifecycle");
    GameObject* spawned = SceneManager::GetActiveScene()->Find("Spawned");
    ASSERT_NE(spawned, nullptr);
    EXPECT_EQ(spawned->transform()->position(), glm::vec3(1, 2, 3));
    // The part keeps its own offset of (0, 0, 2) under the spawned object: (1, 2, 3) + (0, 0, 2) =
    // (1, 2, 5).
    EXPECT_EQ(spawned->Find("Part")->transform()->position(), glm::vec3(1, 2, 5));
}

TEST_F(LifecycleTest, TemplateInstancesAreFreshCopiesWithTheirOwnReferences) {
    Engine engine(FixtureOptions());
    GameObject* a = Templates::Instantiate("recorded", glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    GameObject* b = Templates::Instantiate("recorded");
    // No Step() has run yet: instantiating awakens the copy before it returns, unlike a scene
    // load. Both copies name their peer "Part", so the pointer checks below are what tell one
    // copy's part from the other's.
    EXPECT_THAT(Only(":Awake(peer=Part)"), ElementsAre("tpl:Awake(peer=Part)", "tpl:Awake(peer=Part)"));
    auto* ra = a->GetComponent<Recorder>();
    auto* rb = b->GetComponent<Recorder>();
    EXPECT_EQ(ra->peer.get(), a->Find("Part"));
    EXPECT_EQ(rb->peer.get(), b->Find("Part"));
    EXPECT_EQ(a->Find("Part")->transform()->position(), glm::vec3(5, 0, 2));
    EXPECT_THROW(Templates::Instantiate("no_such_template"), std::exception);
}

TEST_F(LifecycleTest, DeactivatingAHierarchyDisablesItsComponentsAndReactivatingEnablesThem) {
    Engine engine;
    Time::SetFixedDeltaTime(1.0f);  // keep fixed steps out of this one
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child", root);
    root->AddComponent<Recorder>()->label = "root";
    auto* c = child->AddComponent<Recorder>();
    c->label = "child";
    // Awake and OnEnable ran inside AddComponent, before the labels were set, so those lines carry
    // the default label and are thrown away.
    Events().clear();
    root->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    EXPECT_THAT(Events(), ElementsAre("root:OnDisable", "child:OnDisable"));
    Events().clear();
    engine.Step();
    EXPECT_TRUE(Events().empty()) << "nothing runs on an inactive hierarchy";
    // Switching the child off while its parent is already off logs nothing, but it changes the
    // child's own flag. That is why reactivating the root next enables only the root's component.
    child->SetActive(false);
    root->SetActive(true);
    EXPECT_THAT(Events(), ElementsAre("root:OnEnable"));
    child->SetActive(true);
    // The child's object is active again but its component is disabled, so it gets neither Start
    // nor updates in the next frame. The root's Start shows up only now because the earlier frame
    // passed while it was inactive.
    c->SetEnabled(false);
    Events().clear();
    engine.Step();
    EXPECT_THAT(Events(), ElementsAre("root:Start", "root:Update", "root:LateUpdate"));
}

// Records what a child lookup finds at the moment of Awake. The lookup skips inactive children by
// default, so it succeeds only if the children already count as active by then.
struct ChildFinder : Component {
    bool sawChild = false;
    void Awake() override { sawChild = GetComponentInChildren<Recorder>() != nullptr; }
};

TEST_F(LifecycleTest, AParentsAwakeAlreadySeesItsActiveChildren) {
    Engine engine;
    GameObject* root = GameObject::Create("Root");
    // Switching the root off first holds back the finder's Awake until the child exists; on an
    // active root it would run inside AddComponent, with no child to find.
    root->SetActive(false);
    auto* finder = root->AddComponent<ChildFinder>();
    GameObject::Create("Child", root)->AddComponent<Recorder>();
    root->SetActive(true);
    EXPECT_TRUE(finder->sawChild);
}

TEST_F(LifecycleTest, AComponentAddedToAnInactiveObjectAwakesWhenTheObjectIsActivated) {
    Engine engine;
    GameObject* go = GameObject::Create("Go");
    go->SetActive(false);
    // Awake has not run when the label is set, so here even the Awake line carries it.
    go->AddComponent<Recorder>()->label = "late";
    EXPECT_TRUE(Events().empty());
    go->SetActive(true);
    EXPECT_THAT(Events(), ElementsAre("late:Awake", "late:OnEnable"));
}

// Its negative order number puts it ahead of a Recorder, although the test creates the Recorder
// first.
struct Ordered : Component {
    static constexpr int ExecutionOrder = -100;
    std::string label;
    void Start() override { Events().push_back(label + ":Start"); }
    void Update() override { Events().push_back(label + ":Update"); }
};

TEST_F(LifecycleTest, ExecutionOrderNumbersComeBeforeCreationOrder) {
    Engine engine;
    GameObject::Create("A")->AddComponent<Recorder>()->label = "plain";
    GameObject::Create("B")->AddComponent<Ordered>()->label = "early";
    Events().clear();
    engine.Step();
    // The order applies within each phase, not per component: both Starts come first, then both
    // Updates.
    EXPECT_THAT(Events(), ElementsAre("early:Start", "plain:Start", "early:Update", "plain:Update", "plain:LateUpdate"));
}

TEST_F(LifecycleTest, FrameOrderFixedStepsBeforeUpdateAndEndOfFrameAfterLateUpdate) {
    Engine engine;
    auto* r = GameObject::Create("A")->AddComponent<Recorder>();
    struct EndOfFrameProbe : Component {
        // Waits for the end of the frame again and again, so it adds one "eof" per frame once
        // Start has launched it.
        Routine Run() {
            while (true) {
                co_await EndOfFrame();
                Events().push_back("eof");
            }
        }
        void Start() override { StartCoroutine(Run()); }
    };
    GameObject::Create("B")->AddComponent<EndOfFrameProbe>();
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    // This first frame takes the Start calls and launches the coroutine, so the frame measured
    // next holds only the repeating phases. With the fixed step equal to the frame step, exactly
    // one FixedUpdate fits in it.
    engine.Step();
    Events().clear();
    engine.Step();
    EXPECT_THAT(Events(), ElementsAre("r:FixedUpdate", "r:Update", "r:LateUpdate", "eof"));
    // Two fixed steps fit in a frame that is twice as long.
    engine.time().frameStep = 2.0 / 60.0;
    Events().clear();
    engine.Step();
    EXPECT_THAT(Only("FixedUpdate"), ElementsAre("r:FixedUpdate", "r:FixedUpdate"));
    (void)r;
}

TEST_F(LifecycleTest, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    Engine engine;
    LogCapture log;
    auto* bad = GameObject::Create("Bad")->AddComponent<Recorder>();
    bad->label = "bad";
    bad->throwInUpdate = true;
    GameObject::Create("Good")->AddComponent<Recorder>()->label = "good";
    engine.Step();
    engine.Step();
    // Two frames give two log entries: a component that throws stays enabled and is called again
    // in the next frame. The entry names the object, 'Bad', not the recorder's label.
    EXPECT_EQ(log.Count("Recorder.Update on 'Bad': boom"), 2);
    EXPECT_EQ(Only("good:LateUpdate").size(), 2u);
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesThenReadAbsent) {
    Engine engine;
    GameObject* go = GameObject::Create("Doomed");
    GameObject* child = GameObject::Create("Kid", go);
    auto* r = go->AddComponent<Recorder>();
    r->label = "doomed";
    Ref<GameObject> ref(go);
    Ref<Recorder> kidRef(child->AddComponent<Recorder>());
    engine.Step();
    Destroy(go);
    EXPECT_FALSE(ref) << "gone from the moment its destroy is requested";
    EXPECT_FALSE(kidRef) << "and everything under it";
    // Comparing with a pointer goes by identity and ignores the pending destroy, while testing the
    // Ref as a bool does not. After the next Step() the object is freed, so `go` must not be
    // followed from there on.
    EXPECT_TRUE(ref == go) << "it is still the same object until the end of the frame";
    EXPECT_EQ(SceneManager::FindObjectOfType<Recorder>(), nullptr) << "lookups no longer see it";
    Events().clear();
    engine.Step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(kidRef);
    // The child's recorder kept its default label, so this filter leaves just the parent's own
    // callbacks, with OnDisable ahead of OnDestroy.
    EXPECT_THAT(Only("doomed:On"), ElementsAre("doomed:OnDisable", "doomed:OnDestroy"));
    EXPECT_EQ(Only("doomed:Update").size(), 0u) << "a destroyed component gets no more updates";
}

TEST_F(LifecycleTest, ComponentsAreFoundInParentsAndChildrenAndRemovedAlone) {
    Engine engine;
    GameObject* root = GameObject::Create("Root");
    GameObject* hidden = GameObject::Create("Hidden", root);
    hidden->SetActive(false);
    auto* deep = GameObject::Create("Deep", hidden)->AddComponent<Recorder>();
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr) << "inactive children are skipped by default";
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), deep);
    auto* top = root->AddComponent<Recorder>();
    EXPECT_EQ(deep->GetComponentInParent<Recorder>(), deep) << "the object itself counts";
    // The search upwards works from an inactive object too: "Hidden" has no recorder itself, so
    // the one on its parent is found.
    EXPECT_EQ(hidden->GetComponentInParent<Recorder>(), top);
    Ref<Recorder> ref(top);
    Destroy(top);
    engine.Step();
    EXPECT_FALSE(ref);
    EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
    EXPECT_TRUE(Ref<GameObject>(root)) << "removing a component leaves its object";
}

// One rule for every handle: once the destroy is requested, a Ref reads absent, the owner's
// listeners and delayed calls are not called, in the same frame, whichever asked first.
TEST_F(LifecycleTest, ARequestedDestroyIsGoneAlikeToRefsEventsAndDelayedCalls) {
    Engine engine;
    Event<> event;
    auto* victim = GameObject::Create("Victim")->AddComponent<Recorder>();
    auto* killer = GameObject::Create("Killer")->AddComponent<Recorder>();
    Ref<Recorder> ref(victim);
    std::vector<std::string> seen;
    // The killer subscribes first, so its listener runs before the victim's in the same raise and
    // the victim's turn comes after the destroy request.
    event.Subscribe(killer, [&] {
        Destroy(victim->gameObject());
        seen.push_back(ref ? "ref present" : "ref absent");
    });
    event.Subscribe(victim, [&] { seen.push_back("victim heard"); });
    // Both calls fall due in the same frame, and this one runs first because it was asked for
    // first. At 60 frames per second 0.1 s takes about 6 frames, so the 10 run below go well past
    // it.
    killer->Invoke([&] { event.Invoke(); }, 0.1);
    victim->Invoke([&] { seen.push_back("victim's call ran"); }, 0.1);
    engine.RunFrames(10);
    EXPECT_THAT(seen, ElementsAre("ref absent"));
}

// A delayed call cancelled, or whose owner is destroyed, by another call due in the same frame
// does not run.
TEST_F(LifecycleTest, ADelayedCallCancelledByAnotherDueInTheSameFrameDoesNotRun) {
    Engine engine;
    auto* host = GameObject::Create("Host")->AddComponent<Recorder>();
    auto* other = GameObject::Create("Other")->AddComponent<Recorder>();
    std::vector<std::string> ran;
    // Captured by reference because the first call is set up before the id it cancels exists; the
    // id is filled in before any frame runs.
    uint64_t cancelled = 0;
    host->Invoke(
        [&] {
            ran.push_back("first");
            host->CancelInvoke(cancelled);
            Destroy(other);
        },
        0.5);
    cancelled = host->Invoke([&] { ran.push_back("cancelled"); }, 0.5);
    other->Invoke([&] { ran.push_back("destroyed owner's"); }, 0.5);
    // Shows that cancelling and destroying in the middle of a pass do not cost the remaining calls
    // their turn.
    host->Invoke([&] { ran.push_back("last"); }, 0.5);
    engine.RunFrames(60);
    EXPECT_THAT(ran, ElementsAre("first", "last"));
}

TEST_F(LifecycleTest, DestroyAfterADelayUsesGameTime) {
    Engine engine;
    Ref<GameObject> ref(GameObject::Create("Later"));
    Destroy(ref.get(), 1.0f);
    // A frame lasts 1/60 s: 59 frames make about 0.983 s, and two more make about 1.017 s. The
    // test steps over the exact 60th frame, where rounding could decide either way.
    engine.RunFrames(59);
    EXPECT_TRUE(ref);
    engine.RunFrames(2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPose) {
    Engine engine;
    GameObject* parent = GameObject::Create("P");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    GameObject* go = GameObject::Create("G");
    go->transform()->SetPosition({0, 0, 5});
    // Keeping the world pose means working out a new local one: the world offset from the parent
    // is (-10, 0, 5), which in the parent's turned axes becomes the local position (-5, 0, -10).
    go->SetParent(parent);
    glm::vec3 p = go->transform()->position();
    EXPECT_NEAR(p.x, 0, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    // The parent's forward (+Z turned 90 degrees about Y) is +X.
    glm::vec3 f = parent->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
    // The target is a world point: from (0, 0, 5) to (0, 0, 10) is +Z, so the forward must come
    // out as +Z despite the parent's 90 degree turn.
    go->transform()->LookAt({0, 0, 10});
    glm::vec3 gf = go->transform()->forward();
    EXPECT_NEAR(gf.z, 1, 1e-4);
    EXPECT_NEAR(go->transform()->up().y, 1, 1e-4);
    go->SetParent(nullptr, false);
    EXPECT_EQ(go->parent(), nullptr);
    // Without a parent the object becomes a root of the same scene; it does not leave the scene.
    EXPECT_EQ(go->scene(), parent->scene());
}

// State that must not leak from one application run into the next.
struct Publisher : Component {
    static inline AppStatic<Publisher*> Instance{nullptr};
    static inline StaticEvent<int> Changed;
    void Awake() override { Instance = this; }
};

TEST_F(LifecycleTest, StaticsAreResetWhenANewEngineStarts) {
    {
        Engine first;
        GameObject::Create("P")->AddComponent<Publisher>();
        // An unowned listener has no owner whose destruction would drop it, so only the reset of
        // the static event can take it away.
        Publisher::Changed.SubscribeUnowned([](int) {});
        EXPECT_NE(*Publisher::Instance, nullptr);
        EXPECT_EQ(Publisher::Changed.ListenerCount(), 1u);
    }
    Engine second;
    // The publisher died with the first engine, so a pointer kept from that run would dangle here.
    EXPECT_EQ(*Publisher::Instance, nullptr);
    EXPECT_EQ(Publisher::Changed.ListenerCount(), 0u);
}

}  // namespace
}  // namespace cd::test
