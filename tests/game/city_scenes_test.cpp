/*
 * Checks the city scenes against their configuration, the car templates against the car
 * configuration, and the Python generator against the committed scenes. The scene tests run in the
 * world fixture: they load a scene, step the engine and query the live objects by type. The
 * generator tests need no engine: they run citygen.py as a child process and judge it by its exit
 * status, its error text and the files it leaves. Those that feed it altered descriptions write to
 * a temporary directory, so the committed scenes stay as they are.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "configs/car_data.h"
#include "configs/city_data.h"
#include "game/car_spawner.h"
#include "game/collectable_money_object.h"
#include "game/collectable_object.h"
#include "game/container_collectable_trigger.h"
#include "game/map_fragment.h"
#include "game/notification_cams.h"
#include "game/player.h"
#include "game/reset_car.h"
#include "game/speed_cam.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/shape.h"
#include "platform/traffic/road_node.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "props/trigger_parent.h"
#include "race/check_points_mode.h"
#include "support/test_support.h"
#include "utils/configs/config_loader.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using Utils::Configs::ConfigLoader;

using CityScenesTest = WorldTest;

// Ids of every object of the kind, in scene order.
template <class T>
std::vector<int> Ids() {
    // Nothing is sorted here, so comparing the result with Range checks the order as well as the
    // values: ids 0, 2, 1 fail against 0, 1, 2, and so does a gap or a duplicate.
    std::vector<int> out;
    for (T* t : SceneManager::FindObjectsOfType<T>(true)) out.push_back(t->Id());
    return out;
}

// Range(3) is 0, 1, 2. For n = 0 the list is empty, so a city configured without a kind of
// collectable must hold none of it.
std::vector<int> Range(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(i);
    return out;
}

TEST_F(CityScenesTest, EachCitySceneHoldsWhatItsConfigurationCountsAndLoadsForFreeRide) {
    for (auto& city : ConfigLoader::LoadAll<Configs::CityData>()) {
        SCOPED_TRACE(city->SceneName());
        // Made afresh for each city and before the load, so errors logged while the scene sets
        // itself up count too, and only against this city.
        LogCapture log;
        // The city is made current before its scene loads because a speed camera looks up its id
        // among the current city's flags as it wakes; an id outside them is logged as an error.
        Profile().SetCurrentCityId(city->Id());
        ASSERT_TRUE(SceneManager::LoadScene(city->SceneName()));
        engine.RunSeconds(3.5);  // the car is spawned, the scene announced ready, the spawner gone

        // Every collectable has a flag, and every flag an object: ids run densely over the count.
        EXPECT_EQ(Ids<Game::MapFragment>(), Range(city->MapCollectables()));
        EXPECT_EQ(Ids<Game::ContainerCollectableTrigger>(), Range(city->CarCollectables()));
        EXPECT_EQ(Ids<Game::CollectableMoneyObject>(), Range(city->MoneyCollectables()));
        auto cams = SceneManager::FindObjectsOfType<Game::SpeedCam>(true);
        EXPECT_EQ(Ids<Game::SpeedCam>(), Range(city->CamsCount()));
        for (auto* cam : cams) {
            ASSERT_TRUE(cam->interceptor) << cam->gameObject()->name() << " has a pursuer";
            // The pursuer waits switched off until a fast pass enables it, so it needs its
            // waypoints from the start.
            EXPECT_FALSE(cam->interceptor->enabled());
            EXPECT_FALSE(cam->interceptor->waypoints.empty());
            EXPECT_GT(cam->Speed(), 0.0f);
            EXPECT_TRUE(cam->flash && cam->flash->hiddenWhenIdle) << "a flash lamp, dark until a pass";
            EXPECT_TRUE(cam->lamp) << "a lamp that shows it passed";
        }

        auto* player = SceneManager::FindObjectOfType<Game::Player>();
        ASSERT_NE(player, nullptr) << "the chosen car was spawned";
        EXPECT_EQ(SceneManager::FindObjectOfType<Game::CarSpawner>(true), nullptr) << "gone after set-up";
        EXPECT_NE(Game::NotificationCams::Instance.get(), nullptr);
        EXPECT_TRUE(SceneManager::GetActiveScene()->Find("GameUI")) << "the free-ride interface";
        EXPECT_TRUE(SceneManager::GetActiveScene()->Find("MobileControls"));
        // The button sets isInited when CarSpawner::Inited fires, so this shows that the event
        // reached it in the real scene.
        EXPECT_TRUE(SceneManager::FindObjectOfType<Game::ResetCar>()->isInited);

        auto* traffic = SceneManager::FindObjectOfType<TrafficSpawner>();
        ASSERT_NE(traffic, nullptr);
        EXPECT_FALSE(traffic->cars().empty()) << "the traffic came when the scene was ready";
        EXPECT_GE(SceneManager::FindObjectsOfType<RoadNode>().size(), 100u);
        EXPECT_NE(SceneManager::FindObjectOfType<TriggerParent>(), nullptr) << "a moving platform";
        for (auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

TEST_F(CityScenesTest, EveryCarHasAGameTemplateWithItsVehicle) {
    auto cars = ConfigLoader::LoadAll<Configs::CarData>();
    // Pins the number of cars, so the loop below cannot pass by running over an empty or shortened
    // list.
    ASSERT_EQ(cars.size(), 8u);
    for (auto& car : cars) {
        const Assets::Link& link = car->GameTemplateLink;
        SCOPED_TRACE(link.path);
        EXPECT_EQ(link.asset.name, link.path) << "the built-in template under the name its link gives";
        auto built = Templates::Build(link.asset.name);
        auto* vehicle = built->GetComponent<VehicleCar>();
        ASSERT_NE(vehicle, nullptr);
        EXPECT_NE(built->GetComponent<Rigidbody>(), nullptr);
        EXPECT_NE(built->GetComponent<BoxCollider>(), nullptr);
        EXPECT_GE(vehicle->maxSpeed, 150.0f);
    }
}

TEST(CityGenerator, TheCommittedScenesAreWhatTheirDescriptionsGenerate) {
    // A missing python3 fails this test, whereas the two generator tests below skip themselves
    // without it.
    ASSERT_EQ(std::system("python3 -c '' >/dev/null 2>&1"), 0) << "python3 runs the generator: scripts/install-deps.sh";
    auto repo = SourceResourcesDir().parent_path();
    auto tool = repo / "tools" / "citygen";
    std::string cmd = "python3 " + (tool / "citygen.py").string() + " --check";
    // All three descriptions go into one command, so a single scene that differs fails the check.
    for (const char* city : {"city_0.json", "city_1.json", "city_online.json"}) cmd += " " + (tool / city).string();
    // The message cuts the command before its check option, leaving the interpreter and the script
    // path as the start of the command to regenerate with.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "regenerate with: " << cmd.substr(0, cmd.find(" --check")) << " ...";
}

TEST(CityGenerator, BuildingsTooCloseToTheRoadsAreRefused) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 to run the generator";
    TempDir dir;
    auto repo = SourceResourcesDir().parent_path();
    auto description = nlohmann::json::parse(ReadFile(repo / "tools" / "citygen" / "city_0.json"));
    // Only the setback differs from the committed description, so the refusal can have no other
    // cause.
    description["buildings"]["setback"] = 8;
    WriteFile(dir / "near.json", description.dump());
    // The error stream goes to a file because std::system hands back only a status, and the test
    // needs the message as well.
    std::string cmd = "python3 " + (repo / "tools" / "citygen" / "citygen.py").string() + " " +
                      (dir / "near.json").string() + " --out " + (dir / "City_0.json").string() + " 2>" +
                      (dir / "err.txt").string();
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_THAT(ReadFile(dir / "err.txt"),
                ::testing::HasSubstr("a setback of 8 m leaves less than 12 m beside the roads"));
    EXPECT_FALSE(std::filesystem::exists(dir / "City_0.json"));
}

// A start the car could not drive from is refused, naming what is wrong, and nothing is written.
TEST(CityGenerator, AStartOffTheRoadOrOnAPickUpIsRefused) {
    if (std::system("python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 to run the generator";
    auto repo = SourceResourcesDir().parent_path();
    auto good = nlohmann::json::parse(ReadFile(repo / "tools" / "citygen" / "city_0.json"));
    struct Case {
        nlohmann::json spawn;
        const char* expected;
    };
    // The JSON library turns a braced list of pairs that each start with a string into an object,
    // and other lists into arrays: the spawn becomes an object, its road an array of two
    // crossings. In the last case 20 m along the road from crossing (0, 0) to (0, 1) comes out at
    // (0, 20), on a money pick-up.
    const std::vector<Case> cases = {
        {{{"position", {0, 0, -10}}, {"heading", 0}}, "name the road to start on"},
        {{{"road", {{0, 0}, {0, 2}}}, {"metres", 10}}, "not one road piece between neighbouring crossings"},
        {{{"road", {{0, 0}, {0, 9}}}, {"metres", 10}}, "is not two crossings of the grid"},
        {{{"road", {{0, 0}, {1, 0}}}, {"metres", 3}}, "is in a crossing"},
        {{{"road", {{0, 0}, {0, 1}}}, {"metres", 20}}, "the car would start on Money_00 at (0, 20)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spawn.dump());
        // A new directory for each case, so neither the error text nor a scene written by an
        // earlier case can affect this one.
        TempDir dir;
        auto description = good;
        // Replaces the whole spawn entry instead of merging into it, so no key of the committed
        // start survives to make a bad one valid.
        description["spawn"] = c.spawn;
        WriteFile(dir / "start.json", description.dump());
        std::string cmd = "python3 " + (repo / "tools" / "citygen" / "citygen.py").string() + " " +
                          (dir / "start.json").string() + " --out " + (dir / "City_0.json").string() + " 2>" +
                          (dir / "err.txt").string();
        EXPECT_NE(std::system(cmd.c_str()), 0);
        EXPECT_THAT(ReadFile(dir / "err.txt"), ::testing::HasSubstr(c.expected));
        EXPECT_FALSE(std::filesystem::exists(dir / "City_0.json"));
    }
}

// Every city stands its buildings in the blocks as static solids, and none of them on what must
// stay drivable: the roads' nodes (where the traffic drives and a reset puts the car), the
// pick-ups and speed cameras, and the points of every route with their gates.
TEST_F(CityScenesTest, BuildingsStandInTheBlocksClearOfTheRoadsPickUpsAndGates) {
    for (const char* scene : {"City_0", "City_1", "City_Online"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(SceneManager::LoadScene(scene));
        engine.Step();
        std::vector<Shape> buildings;
        // A solid box without a rigidbody counts as a building. Triggers, such as the speed
        // cameras' boxes, and boxes that belong to a body, such as the cars', are left out.
        for (auto* c : SceneManager::FindObjectsOfType<BoxCollider>(true))
            if (!c->isTrigger() && !c->attachedRigidbody()) buildings.push_back(c->worldShape());
        // Without this floor, and the one on the points below, an empty list would let the
        // distance loop pass without comparing anything.
        ASSERT_GE(buildings.size(), 30u);
        // A point to keep free, the least distance in metres from it to a building, and the
        // object's path for the failure message.
        struct Clear {
            glm::vec3 at;
            float metres;
            std::string what;
        };
        std::vector<Clear> clear;
        for (auto* n : SceneManager::FindObjectsOfType<RoadNode>(true))
            clear.push_back({n->position(), 4.0f, n->gameObject()->Path()});
        // Speed cameras are collectables too, so this one search covers them along with the
        // pick-ups.
        for (auto* c : SceneManager::FindObjectsOfType<Game::CollectableObject>(true))
            clear.push_back({c->transform()->position(), 6.0f, c->gameObject()->Path()});
        for (auto* route : SceneManager::FindObjectsOfType<Game::CheckPointsMode>(true))
            for (auto& point : route->gameObject()->children())
                clear.push_back({point->transform()->position(), 8.0f, point->Path()});
        ASSERT_GE(clear.size(), 50u);
        // Compares each point with each building, measuring from 1 m above the point. A road node
        // 3.5 m from a wall fails its 4 m, while one at exactly 4 m passes.
        for (const Clear& c : clear)
            for (const Shape& b : buildings)
                ASSERT_GE(Distance(b, c.at + glm::vec3(0, 1, 0)), c.metres) << c.what << " is under a building";
    }
}

}  // namespace
}  // namespace cd::test
