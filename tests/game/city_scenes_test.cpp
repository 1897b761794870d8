#include <gmock/gmock.h>

#include <cstdlib>

#include "configs/car_data.h"
#include "configs/city_data.h"
#include "game/car_spawner.h"
#include "game/collectable_money_object.h"
#include "game/container_collectable_trigger.h"
#include "game/map_fragment.h"
#include "game/notification_cams.h"
#include "game/player.h"
#include "game/reset_car.h"
#include "game/speed_cam.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_manager.h"
#include "platform/traffic/road_node.h"
#include "platform/traffic/traffic_spawner.h"
#include "platform/vehicle/vehicle_ai_driver.h"
#include "props/trigger_parent.h"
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
    std::vector<int> out;
    for (T* t : SceneManager::FindObjectsOfType<T>(true)) out.push_back(t->Id());
    return out;
}

std::vector<int> Range(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(i);
    return out;
}

TEST_F(CityScenesTest, EachCitySceneHoldsWhatItsConfigurationCountsAndLoadsForFreeRide) {
    for (auto& city : ConfigLoader::LoadAll<Configs::CityData>()) {
        SCOPED_TRACE(city->SceneName());
        LogCapture log;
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
            EXPECT_FALSE(cam->interceptor->enabled());
            EXPECT_FALSE(cam->interceptor->waypoints.empty());
            EXPECT_GT(cam->Speed(), 0.0f);
        }

        auto* player = SceneManager::FindObjectOfType<Game::Player>();
        ASSERT_NE(player, nullptr) << "the chosen car was spawned";
        EXPECT_EQ(SceneManager::FindObjectOfType<Game::CarSpawner>(true), nullptr) << "gone after set-up";
        EXPECT_NE(Game::NotificationCams::Instance.get(), nullptr);
        EXPECT_TRUE(SceneManager::GetActiveScene()->Find("GameUI")) << "the free-ride interface";
        EXPECT_TRUE(SceneManager::GetActiveScene()->Find("MobileControls"));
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
    ASSERT_EQ(std::system("python3 -c '' >/dev/null 2>&1"), 0) << "python3 runs the generator: scripts/install-deps.sh";
    auto repo = SourceResourcesDir().parent_path();
    auto tool = repo / "tools" / "citygen";
    std::string cmd = "python3 " + (tool / "citygen.py").string() + " --check " + (tool / "city_0.json").string() +
                      " " + (tool / "city_1.json").string();
    EXPECT_EQ(std::system(cmd.c_str()), 0) << "regenerate with: " << cmd.substr(0, cmd.find(" --check")) << " ...";
}

}  // namespace
}  // namespace cd::test
