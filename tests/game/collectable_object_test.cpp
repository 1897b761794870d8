/*
 * Checks how collectable objects get the ids under which their collected flags are saved. A
 * generator in the scene hands out ids per kind in the order objects ask, and is created on demand
 * when the scene has none. A flag is found again after a reload only if the scene builds its
 * objects in the same order, and an id beyond the city's flag list must stop a collection before
 * anything is paid or saved. Several tests drive a real car through the pick-ups instead of
 * calling the collection directly.
 */
#include "game/collectable_object.h"

#include <gmock/gmock.h>

#include "game/collectable_id_generator.h"
#include "game/collectable_money_object.h"
#include "game/collectable_multiplayer_money.h"
#include "game/map_fragment.h"
#include "game/player.h"
#include "platform/core/scene_manager.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using Game::CollectableIdGenerator;
using Game::CollectableMoneyObject;
using Game::CollectableObject;
using Game::CollectableType;
using Game::MapFragment;

using CollectableIdTest = WorldTest;

TEST_F(CollectableIdTest, IdsAreDensePerKindInTheOrderObjectsAskAndNeverChange) {
    auto* money0 = Place<CollectableMoneyObject>("Money0");
    auto* map0 = Place<MapFragment>("Map0");
    auto* money1 = Place<CollectableMoneyObject>("Money1");
    auto* map1 = Place<MapFragment>("Map1");
    EXPECT_EQ(money0->Id(), 0);
    EXPECT_EQ(map0->Id(), 0) << "each kind counts from 0";
    EXPECT_EQ(money1->Id(), 1);
    EXPECT_EQ(map1->Id(), 1);
    // Reading an id registers the object only the first time. A new id on each read would move the
    // ids of every object after it.
    EXPECT_EQ(money1->Id(), 1) << "a second read gives the same id";

    auto& data = CollectableObject::IdGenerator()->data();
    ASSERT_EQ(data.at(CollectableType::Money).size(), 2u);
    // An object's id is its index in the list of its kind.
    EXPECT_EQ(data.at(CollectableType::Money)[1].get(), money1);
    EXPECT_EQ(data.count(CollectableType::Cam), 0u) << "no camera has asked";

    // A destroyed object keeps its place, so the ids after it do not move.
    Destroy(money0->gameObject());
    engine.Step();
    // The list still has two places, so the next id is 2. Giving out the freed 0 again would tie
    // the new object to the saved flag of another one.
    auto* money2 = Place<CollectableMoneyObject>("Money2");
    EXPECT_EQ(money1->Id(), 1);
    EXPECT_EQ(money2->Id(), 2);
}

TEST_F(CollectableIdTest, AMissingGeneratorIsCreatedOnceAndAnExistingOneIsUsed) {
    EXPECT_EQ(SceneManager::FindObjectOfType<CollectableIdGenerator>(true), nullptr);
    Place<MapFragment>("Map0");  // its set-up asks for its id
    auto* made = SceneManager::FindObjectOfType<CollectableIdGenerator>(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->gameObject()->name(), "CollectableIdGenerator");
    Place<MapFragment>("Map1");
    EXPECT_EQ(SceneManager::FindObjectsOfType<CollectableIdGenerator>(true).size(), 1u);
    EXPECT_EQ(CollectableObject::IdGenerator(), made);

    // A scene that brings its own generator: that one is found, even on an inactive object.
    Destroy(made->gameObject());
    // The step lets the destruction take effect, so that the old generator is not found in place
    // of the new one.
    engine.Step();
    GameObject* own = GameObject::Create("Ids");
    auto* placed = own->AddComponent<CollectableIdGenerator>();
    own->SetActive(false);
    EXPECT_EQ(CollectableObject::IdGenerator(), placed);
    EXPECT_EQ(Place<MapFragment>("Map2")->Id(), 0) << "the ids of a new generator start again";
}

TEST_F(CollectableIdTest, ReloadingACityGivesTheSameIdsAndKeepsCollectedItemsHidden) {
    // The builder runs at every load and makes the objects in the same order each time, which the
    // repeated ids depend on.
    SceneManager::RegisterScene("TestCity", [](Scene&) {
        for (int i = 0; i < 3; ++i) {
            GameObject* go = GameObject::Create("Money" + std::to_string(i));
            // The boxes are 4 wide and stand at x = 0, 10 and 20, so a car driven along x = 10
            // passes through Money1's box, from 8 to 12, and stays clear of the other two.
            go->transform()->SetPosition({10.0f * static_cast<float>(i), 1, 0});
            auto* box = go->AddComponent<BoxCollider>();
            box->SetSize({4, 4, 4});
            box->SetIsTrigger(true);
            go->AddComponent<CollectableMoneyObject>();
        }
    });
    // Names are paired with ids, so two objects that swapped ids would be noticed. Inactive
    // objects are included, because Money1 is hidden after the reload and must still be listed.
    auto ids = [] {
        std::vector<std::pair<std::string, int>> out;
        for (auto* m : SceneManager::FindObjectsOfType<CollectableMoneyObject>(true))
            out.emplace_back(m->gameObject()->name(), m->Id());
        return out;
    };
    ASSERT_TRUE(SceneManager::LoadScene("TestCity"));
    engine.Step();
    auto first = ids();
    ASSERT_EQ(first.size(), 3u);

    GameObject* car = Car<Game::Player>({10, 1, -10});
    DriveTo(car, {10, 1, 10});
    GameObject* taken = SceneManager::GetActiveScene()->Find("Money1");
    // The reload below proves something only if the item was really collected, so the test stops
    // here otherwise.
    ASSERT_FALSE(taken->activeSelf()) << "collected";

    ASSERT_TRUE(SceneManager::LoadScene("TestCity"));
    engine.Step();  // loaded and awake
    engine.Step();  // started
    EXPECT_EQ(ids(), first);
    Scene* again = SceneManager::GetActiveScene();
    EXPECT_TRUE(again->Find("Money0")->activeSelf());
    EXPECT_FALSE(again->Find("Money1")->activeSelf()) << "its saved flag hides it";
    EXPECT_TRUE(again->Find("Money2")->activeSelf());
}

TEST_F(CollectableIdTest, ADetachedOnlineMoneyTagTakesNoId) {
    auto* map0 = Place<MapFragment>("Map0");
    // A plain local value with no game object. It reports the money kind, but if it also asked for
    // an id it would take a place among the scene's own money objects and shift their flags.
    Game::CollectableMultiplayerMoney tag;
    EXPECT_EQ(tag.CollectableType(), CollectableType::Money);
    EXPECT_FALSE(tag.IsCollected());
    auto& data = CollectableObject::IdGenerator()->data();
    EXPECT_EQ(data.count(CollectableType::Money), 0u);
    EXPECT_EQ(map0->Id(), 0);
}

TEST_F(CollectableIdTest, AnIdOutsideTheFlagListStopsTheSetUpAndChangesNothing) {
    // City 0 counts 40 map fragments; a 41st has no flag.
    std::vector<MapFragment*> maps;
    // These take the ids 0 to 39, the whole flag list. They lie 50 below the ground, out of the
    // car's way, so the drive can only touch the extra one.
    for (int i = 0; i < 40; ++i) maps.push_back(Place<MapFragment>("Map" + std::to_string(i), {0, -50, 0}));
    LogCapture log;
    auto* extra = Place<MapFragment>("Extra");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has id 40, outside the city's 40 Map flags")) << "logged";
    EXPECT_FALSE(extra->IsCollected());

    GameObject* car = Car<Game::Player>();
    engine.Step();
    // Clearing the log makes sure the next match comes from the collection and not from the
    // message already logged during set-up.
    log.Clear();
    DriveTo(car, {0, 1, 10});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has id 40")) << "the collection fails at the flag";
    // The failure has to come before any effect: the money, the total, the city's flags and the
    // saved profile are each checked to be as they were.
    EXPECT_EQ(Profile().Money(), 100);
    EXPECT_EQ(Profile().CityStorage().TotalMapCount(), 0);
    EXPECT_EQ(Profile().CurrentCity().MapCollected(), 0);
    EXPECT_FALSE(Preferences::HasKey("Profile")) << "nothing was saved";
    EXPECT_FALSE(extra->IsCollected());
}

}  // namespace
}  // namespace cd::test
