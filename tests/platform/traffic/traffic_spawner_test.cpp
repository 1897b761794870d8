/*
 * Builds small roads of nodes and checks how a spawner fills them with cars and pedestrians.
 * Spawning happens through a direct call to Spawn or through an event given to ListenTo; it tops
 * up to the wanted counts, limited by the free nodes. Cars then drive the nodes as waypoints,
 * while pedestrians depend on the "sHumans" preference. Most tests make an Engine, then the road
 * and the spawner, and spawn last, since nodes have to exist by then. The final test reads a
 * spawner's settings from a scene file.
 */
#include "platform/traffic/traffic_spawner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/event.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/io/preferences.h"
#include "platform/physics/rigidbody.h"
#include "platform/traffic/road_node.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;

// At 0.02 seconds a frame, 50 frames make one second of game time.
EngineOptions OneStepPerFrame() {
    EngineOptions o;
    o.frameStep = 0.02;
    return o;
}

// The game's "scene is ready" event stands in here.
StaticEvent<>& Ready() {
    // A function static outlives the engine of each test and is shared by those that listen to it,
    // so a subscription must not stay behind when its spawner is destroyed.
    static StaticEvent<> ready;
    return ready;
}

class TrafficSpawnerTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // Road nodes from the template on a straight road along +Z, every 50 m, facing +Z, under "Road".
    std::vector<GameObject*> MakeRoad(int count) {
        // Node i stands at z = 50 * i, so four nodes are at 0, 50, 100 and 150. The quaternion
        // takes w first, which makes 1, 0, 0, 0 the identity.
        GameObject* road = GameObject::Create("Road");
        std::vector<GameObject*> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(
                Templates::Instantiate("road_node", glm::vec3(0, 0, 50.0f * i), glm::quat(1, 0, 0, 0), road));
        return nodes;
    }

    // The settings are filled in after the component is added, so callers get a spawner that is
    // ready but has not spawned anything. Clearance, offset and road root keep their defaults.
    TrafficSpawner* MakeSpawner(int cars, int pedestrians) {
        auto* s = GameObject::Create("MainCamera")->AddComponent<TrafficSpawner>();
        s->carTemplates = {{"traffic_car"}};
        s->pedestrianTemplates = {{"pedestrian"}};
        s->carCount = cars;
        s->pedestrianCount = pedestrians;
        return s;
    }
};

TEST_F(TrafficSpawnerTest, OnTheEventCarsAppearOnRoadNodesAndDriveThemInOrder) {
    Engine engine(OneStepPerFrame());
    std::vector<GameObject*> nodes = MakeRoad(4);
    TrafficSpawner* spawner = MakeSpawner(2, 0);
    spawner->ListenTo(Ready());
    engine.RunFrames(3);
    EXPECT_TRUE(spawner->cars().empty()) << "nothing before the scene is ready";

    Ready().Invoke();
    std::vector<GameObject*> cars = spawner->cars();
    ASSERT_EQ(cars.size(), 2u);
    // Spread over the four nodes: on the first and the third, at their pose.
    EXPECT_EQ(cars[0]->transform()->position(), nodes[0]->transform()->position());
    EXPECT_EQ(cars[1]->transform()->position(), nodes[2]->transform()->position());
    EXPECT_EQ(cars[1]->transform()->rotation(), nodes[2]->transform()->rotation());
    auto* driver = cars[0]->GetComponent<VehicleAiDriver>();
    ASSERT_NE(driver, nullptr);
    // The car gets the whole road as its route, not just the part ahead of it, and the starting
    // index says where it joins.
    ASSERT_EQ(driver->waypoints.size(), 4u);
    EXPECT_EQ(driver->waypoints[3].get(), nodes[3]);
    EXPECT_EQ(driver->currentIndex(), 1u) << "heading for the node after its own";
    EXPECT_TRUE(driver->loop);

    std::vector<size_t> reached;
    driver->onPointReached.SubscribeUnowned([&](size_t i) { reached.push_back(i); });
    ASSERT_TRUE(engine.RunUntil([&] { return reached.size() >= 2; }, 60 * 50));
    // The car starts on node 0 and heads for 1, so its own node is not reported and the order is
    // 1, then 2.
    EXPECT_THAT(reached, ElementsAre(1, 2));
    EXPECT_GT(cars[0]->GetComponent<VehicleCar>()->speed(), 10.0f);
}

TEST_F(TrafficSpawnerTest, PedestriansComeOnlyWithHumansSetToOneOrMore) {
    struct Case {
        std::optional<int> humans;
        size_t pedestrians;
    };
    // The limit lies between 0 and 1, and an unset preference counts as off. 1 and 2 both give the
    // full three people, so the value is a switch and not a multiplier.
    for (Case c : {Case{std::nullopt, 0}, Case{0, 0}, Case{-1, 0}, Case{1, 3}, Case{2, 3}}) {
        Engine engine(OneStepPerFrame());
        if (c.humans) Preferences::SetInt("sHumans", *c.humans);
        std::vector<GameObject*> nodes = MakeRoad(3);
        TrafficSpawner* spawner = MakeSpawner(1, 3);
        spawner->Spawn();
        std::vector<GameObject*> people = spawner->pedestrians();
        // -99 only labels the case with no preference in a failure message.
        ASSERT_EQ(people.size(), c.pedestrians) << c.humans.value_or(-99);
        EXPECT_EQ(spawner->cars().size(), 1u) << "traffic does not depend on it";
        for (GameObject* p : people) {
            // Beside a node, off the road: 4 m to its right.
            bool beside = false;
            for (GameObject* n : nodes)
                if (glm::distance(p->transform()->position(), n->transform()->position() + glm::vec3(4, 0, 0)) < 1e-4f)
                    beside = true;
            EXPECT_TRUE(beside) << p->name();
        }
    }
}

TEST_F(TrafficSpawnerTest, TheHumansSettingIsReadEveryFrame) {
    Engine engine(OneStepPerFrame());
    TrafficSpawner* spawner = MakeSpawner(0, 2);
    // No road and no Spawn are needed here: a plain step is enough for the spawner to read the
    // preference again and update its list.
    engine.Step();
    EXPECT_TRUE(spawner->activePedestrianTemplates().empty());
    Preferences::SetInt("sHumans", 1);
    engine.Step();
    ASSERT_EQ(spawner->activePedestrianTemplates().size(), 1u);
    Preferences::SetInt("sHumans", 0);
    engine.Step();
    EXPECT_TRUE(spawner->activePedestrianTemplates().empty());
}

TEST_F(TrafficSpawnerTest, SpawningAgainOnlyReplacesWhatWasRemoved) {
    Engine engine(OneStepPerFrame());
    Preferences::SetInt("sHumans", 1);
    MakeRoad(6);
    TrafficSpawner* spawner = MakeSpawner(3, 2);
    spawner->Spawn();
    // The counts are already met, so this second call must add nothing.
    spawner->Spawn();
    ASSERT_EQ(spawner->cars().size(), 3u);
    EXPECT_EQ(spawner->pedestrians().size(), 2u);
    Destroy(spawner->cars()[1]);
    // The step lets the destruction take effect; after it the spawner no longer lists the car, and
    // its place can be filled again.
    engine.Step();
    ASSERT_EQ(spawner->cars().size(), 2u);
    spawner->Spawn();
    std::vector<GameObject*> cars = spawner->cars();
    ASSERT_EQ(cars.size(), 3u);
    // Counts the cars in the whole scene, so one that was created but not listed by the spawner
    // would show up.
    EXPECT_EQ(SceneManager::FindObjectsOfType<VehicleCar>().size(), 3u);
    // No two cars share a node.
    for (size_t i = 0; i < cars.size(); ++i)
        for (size_t j = i + 1; j < cars.size(); ++j)
            EXPECT_GT(glm::distance(cars[i]->transform()->position(), cars[j]->transform()->position()), 1.0f);
}

TEST_F(TrafficSpawnerTest, MoreCarsThanNodesFillEachNodeOnceAndNoneNextToThePlayer) {
    Engine engine(OneStepPerFrame());
    std::vector<GameObject*> nodes = MakeRoad(4);
    GameObject* player = GameObject::Create("Player");
    // Node 2 is at z = 100, only 2 m from the player and inside the 20 m clearance; its neighbours
    // are about 50 m away. Of the ten cars wanted, four nodes minus this one leave room for three.
    player->transform()->SetPosition({2, 0, 100});  // beside node 2
    VehicleRegistry::RegisterPlayerVehicle(player->AddComponent<VehicleCar>());
    TrafficSpawner* spawner = MakeSpawner(10, 0);
    spawner->Spawn();
    std::vector<GameObject*> cars = spawner->cars();
    ASSERT_EQ(cars.size(), 3u);
    for (GameObject* car : cars)
        EXPECT_GE(glm::distance(car->transform()->position(), player->transform()->position()), 20.0f);
}

TEST_F(TrafficSpawnerTest, ADisabledOrDestroyedSpawnerNoLongerListens) {
    Engine engine(OneStepPerFrame());
    MakeRoad(2);
    TrafficSpawner* spawner = MakeSpawner(1, 0);
    spawner->ListenTo(Ready());
    // Disabling stops the listening but does not forget the event: after enabling, the spawner
    // reacts again without another ListenTo.
    spawner->SetEnabled(false);
    Ready().Invoke();
    EXPECT_TRUE(spawner->cars().empty());
    spawner->SetEnabled(true);
    Ready().Invoke();
    EXPECT_EQ(spawner->cars().size(), 1u);
    Destroy(spawner);
    engine.Step();
    // Checked directly, because an entry left in the event would refer to a destroyed component.
    EXPECT_TRUE(Ready().Empty());
    Ready().Invoke();  // nothing left to call
}

TEST_F(TrafficSpawnerTest, RoadRootLimitsTheNodesAndNoNodesIsAWarning) {
    Engine engine(OneStepPerFrame());
    TrafficSpawner* spawner = MakeSpawner(2, 0);
    LogCapture log;
    // With no nodes, Spawn warns and creates nothing, and the same spawner can be used again once
    // a road exists.
    spawner->Spawn();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no road nodes"));
    EXPECT_TRUE(spawner->cars().empty());

    std::vector<GameObject*> road = MakeRoad(2);
    GameObject* other = GameObject::Create("OtherRoad");
    Templates::Instantiate("road_node", glm::vec3(500, 0, 0), glm::quat(1, 0, 0, 0), other);
    // Three nodes exist now, but only the one under this root counts, so two wanted cars become
    // one.
    spawner->roadRoot = other;
    ASSERT_EQ(spawner->RoadNodes().size(), 1u);
    spawner->Spawn();
    ASSERT_EQ(spawner->cars().size(), 1u);
    EXPECT_EQ(spawner->cars()[0]->transform()->position(), glm::vec3(500, 0, 0));
}

TEST_F(TrafficSpawnerTest, AScenesSpawnerReadsItsSettings) {
    // Declared before the engine, so the folder with the scene and template files is removed only
    // after the engine has ended.
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes");
    std::filesystem::create_directories(dir.path() / "templates");
    // The names differ from the spawner fields' usual templates and the numbers from one another,
    // so a setting put into the wrong field would be noticed.
    WriteFile(dir.path() / "templates" / "walker.json", R"({"name": "Walker"})");
    WriteFile(dir.path() / "templates" / "van.json", R"({"name": "Van"})");
    WriteFile(dir.path() / "scenes" / "city.json", R"({"objects": [
      {"name": "Road"},
      {"name": "Cam", "components": [{"type": "TrafficSpawner", "carTemplates": ["van"],
        "pedestrianTemplates": ["walker"], "carCount": 5, "pedestrianCount": 7, "playerClearance": 30,
        "pedestrianOffset": 2.5, "roadRoot": "Road"}]}]})");
    // A scene whose template name has no file in this folder; loading it must log an error that
    // names the template.
    WriteFile(dir.path() / "scenes" / "broken.json", R"({"objects": [
      {"name": "Cam", "components": [{"type": "TrafficSpawner", "carTemplates": ["no_such_car"]}]}]})");
    EngineOptions o = OneStepPerFrame();
    // The resource folder is part of the options, so it has to be set before the Engine is
    // constructed from them.
    o.resources = dir.path();
    Engine engine(o);
    ASSERT_TRUE(SceneManager::LoadScene("city"));
    // The loaded scene is looked at only after a step, and the broken one below is given a step as
    // well before its log is read.
    engine.Step();
    auto* s = SceneManager::GetActiveScene()->Find("Cam")->GetComponent<TrafficSpawner>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->carTemplates[0].name, "van");
    EXPECT_EQ(s->pedestrianTemplates[0].name, "walker");
    EXPECT_EQ(s->carCount, 5);
    EXPECT_EQ(s->pedestrianCount, 7);
    EXPECT_EQ(s->playerClearance, 30.0f);
    EXPECT_EQ(s->pedestrianOffset, 2.5f);
    EXPECT_EQ(s->roadRoot.get(), SceneManager::GetActiveScene()->Find("Road"));

    // The capture starts only now, so the error found below comes from the broken scene and not
    // from loading the good one.
    LogCapture log;
    SceneManager::LoadScene("broken");
    engine.Step();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no_such_car"));
}

}  // namespace
}  // namespace cd::test
