/*
 * Loads scenes from fixture files and from code, and checks when a load takes effect, what
 * outlives it and how failures are reported. SceneManager accepts the request and the engine
 * carries it out while stepping, so the tests ask, step and then look. A direct load lands at the
 * end of the frame; an asynchronous one returns an operation with progress, an activation switch
 * and an error text. A load that fails leaves the current scene active.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_fixture.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class SceneLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        Events().clear();
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }
};

TEST_F(SceneLoadingTest, SingleLoadKeepsSurvivingObjectsAndDropsTheRest) {
    Engine engine(FixtureOptions());
    SceneManager::LoadScene("plain");
    engine.RunFrames(2);
    GameObject* keeper = GameObject::Create("Keeper");
    keeper->AddComponent<Recorder>()->label = "keeper";
    SceneManager::DontDestroyOnLoad(keeper);
    // Both handles are taken before the load, since they are what tells afterwards whether the
    // object still exists.
    Ref<GameObject> plain(SceneManager::GetActiveScene()->Find("Plain"));
    Ref<GameObject> keep(keeper);
    SceneManager::LoadScene("lifecycle", LoadSceneMode::Single);
    Events().clear();
    engine.Step();
    EXPECT_FALSE(plain);
    EXPECT_TRUE(keep);
    EXPECT_THAT(Only("plain:On"), ElementsAre("plain:OnDisable", "plain:OnDestroy"));
    EXPECT_EQ(Only("plain:LateUpdate").size(), 1u) << "the old scene runs its frame to the end, then goes";
    EXPECT_TRUE(Only("keeper:OnDisable").empty());
    // The keeper is alive but does not add a scene to the count.
    EXPECT_EQ(SceneManager::sceneCount(), 1u);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "lifecycle");
    // Additive adds a scene and leaves the active one alone.
    SceneManager::LoadScene("plain", LoadSceneMode::Additive);
    engine.Step();
    EXPECT_EQ(SceneManager::sceneCount(), 2u);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "lifecycle");
    // Each load is recorded in order, additive ones and repeated names included.
    EXPECT_THAT(engine.loadHistory(), ElementsAre("plain", "lifecycle", "plain"));
    EXPECT_NE(SceneManager::FindObjectOfType<Recorder>(), nullptr);
}

TEST_F(SceneLoadingTest, AsyncLoadHoldsActivationUntilAllowedAndCompletesOnTheMainThread) {
    Engine engine(FixtureOptions());
    // Sets the values that progress reports, one for each frame, so the sequence below can be
    // compared exactly.
    SceneManager::SetAsyncProgressSteps({0.2f, 0.8f, 0.9f});
    auto op = SceneManager::LoadSceneAsync("plain");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    int completed = 0;
    op->OnCompleted([&](AsyncOperation& o) {
        ++completed;
        EXPECT_TRUE(o.isDone());
        EXPECT_NE(SceneManager::GetSceneByName("plain"), nullptr);
    });
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
        engine.Step();
        seen.push_back(op->progress());
    }
    // The three set values are used up in three frames. After that progress stays at the last one,
    // because activation is not allowed yet.
    EXPECT_THAT(seen, ElementsAre(0.2f, 0.8f, 0.9f, 0.9f, 0.9f, 0.9f));
    EXPECT_FALSE(op->isDone());
    // A scene waiting for activation cannot be found by name.
    EXPECT_EQ(SceneManager::GetSceneByName("plain"), nullptr);
    op->allowSceneActivation = true;
    engine.Step();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(completed, 0) << "completion callbacks run at the start of the next frame";
    engine.Step();
    EXPECT_EQ(completed, 1);
}

TEST_F(SceneLoadingTest, UnknownScenesAreLoggedAndGiveNoOperation) {
    Engine engine(FixtureOptions());
    LogCapture log;
    EXPECT_EQ(SceneManager::LoadSceneAsync("nowhere"), nullptr);
    // The direct call answers false where the asynchronous one gives a null operation, so callers
    // must check either result.
    EXPECT_FALSE(SceneManager::LoadScene("nowhere"));
    EXPECT_FALSE(SceneManager::LoadScene("../fixtures"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene 'nowhere' couldn't be loaded"));
}

// A fixture scene that cannot be loaded, with a piece of the error text it must produce.
struct BadFileCase {
    const char* scene;
    const char* message;
};

// Deriving from the fixture keeps its SetUp and TearDown; the second base supplies GetParam.
class BadSceneFile : public SceneLoadingTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadSceneFile, FailsWithAnErrorNamingTheFileAndTheFieldAndKeepsTheCurrentScene) {
    Engine engine(FixtureOptions());
    SceneManager::LoadScene("plain");
    engine.Step();
    // Created after the good load, so the captured lines belong to the failing one.
    LogCapture log;
    SceneManager::LoadScene(GetParam().scene);
    engine.Step();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "plain");
    // Guards the next line: back() on an empty list is undefined.
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_THAT(log.Lines().back().text, HasSubstr(GetParam().message));
    // The asynchronous path reports the same error on its operation and still completes.
    auto op = SceneManager::LoadSceneAsync(GetParam().scene);
    // Unlike an unknown name, a scene file that exists but is faulty does give an operation, and
    // the error is found on that.
    ASSERT_TRUE(op);
    engine.RunFrames(6);
    EXPECT_TRUE(op->isDone());
    EXPECT_THAT(op->error(), HasSubstr(GetParam().message));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "plain");
}

// The messages lead from the file through the object and component index to the field. The type
// name in parentheses is absent for the unknown type, and a file that is not JSON has no path
// inside it to name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFile,
    ::testing::Values(
        BadFileCase{"bad_reference",
                    "scenes/bad_reference.json: objects[0].components[0] (Recorder).peer: no object 'A/Missing'"},
        BadFileCase{"bad_field", "scenes/bad_field.json: objects[0].components[0] (Recorder): unknown field 'lable'"},
        BadFileCase{"bad_type", "scenes/bad_type.json: objects[0].components[0]: unknown component type 'NoSuchComponent'"},
        BadFileCase{"broken", "scenes/broken.json is not JSON"}));

TEST_F(SceneLoadingTest, ScenesBuiltInCodeLoadByName) {
    Engine engine;
    SceneManager::RegisterScene("made", [](Scene&) { GameObject::Create("Made")->AddComponent<Recorder>()->label = "made"; });
    SceneManager::LoadScene("made");
    engine.Step();
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "made");
    // The entry says r, not made: Awake ran inside AddComponent, before the label was assigned.
    EXPECT_THAT(Only(":Awake"), ElementsAre("r:Awake"));
}

}  // namespace
}  // namespace cd::test
