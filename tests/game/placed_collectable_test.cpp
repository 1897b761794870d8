/*
 * Checks what happens when a car drives into a map fragment, a container or a money pick-up: money
 * is added, the item's flag and the city's total are recorded, the profile is stored, listeners
 * are told and the item is hidden. The tests place items in the world, step the engine once and
 * then move a car through them, reading results from the profile in memory and from the stored
 * JSON. One test uses a file-backed store to count writes.
 */
#include "game/placed_collectable.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "game/collectable_money_object.h"
#include "game/container_collectable_trigger.h"
#include "game/map_fragment.h"
#include "game/player.h"
#include "platform/io/faulty_file_ops.h"
#include "support/test_support.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using Game::CollectableObject;
using test::FaultyFileOps;
using test::Op;

using PlacedCollectableTest = WorldTest;

TEST_F(PlacedCollectableTest, AMapFragmentAContainerAndAMoneyPickUpTake100MoneyTo500AndAreSavedAtOnce) {
    // The items stand 20 apart and the drives end between or beyond them, at z 10, 30 and 50, so
    // one drive collects one item.
    auto* map = Place<Game::MapFragment>("Map", {0, 1, 0});
    auto* container = Place<Game::ContainerCollectableTrigger>("Container", {0, 1, 20});
    auto* money = Place<Game::CollectableMoneyObject>("Money", {0, 1, 40});
    GameObject* car = Car<Game::Player>({0, 1, -10});
    engine.Step();

    // What listeners find in the store when they hear of each collection.
    std::vector<nlohmann::json> storedAtEvent;
    std::vector<CollectableObject*> heard;
    CollectableObject::OnCollected.SubscribeUnowned([&](CollectableObject* o) {
        heard.push_back(o);
        // Parsed inside the callback, so it shows the store as it was at the event and not after
        // later saves.
        storedAtEvent.push_back(nlohmann::json::parse(Stored()));
    });
    DriveTo(car, {0, 1, 10});
    DriveTo(car, {0, 1, 30});
    DriveTo(car, {0, 1, 50});

    EXPECT_THAT(heard, ::testing::ElementsAre(map, container, money));
    EXPECT_EQ(Profile().Money(), 500);
    ASSERT_EQ(storedAtEvent.size(), 3u);
    std::vector<int> moneyStored;
    for (auto& j : storedAtEvent) moneyStored.push_back(j["money"]);
    // From 100, the fragment and the container add 100 each and the money adds 200, which gives
    // 200, 300 and 500.
    EXPECT_THAT(moneyStored, ::testing::ElementsAre(200, 300, 500)) << "each one saved before it is announced";

    auto stored = nlohmann::json::parse(Stored());
    auto& storage = stored["cityStorage"];
    auto& city = storage["internalDict"]["values"][0];
    EXPECT_EQ(city["mapCollected"][0], true);
    EXPECT_EQ(city["carCollected"][0], true);
    EXPECT_EQ(city["moneyCollected"][0], true);
    // The list is stored at its full length of 40, though a single item was collected.
    EXPECT_EQ(city["mapCollected"].size(), 40u);
    EXPECT_EQ(storage["totalMapCollected"], 1);
    EXPECT_EQ(storage["totalCarCollected"], 1);
    EXPECT_EQ(storage["totalMoneyCollected"], 1);
    EXPECT_EQ(storage["totalCamCollected"], 0);
    for (auto* c : std::initializer_list<CollectableObject*>{map, container, money}) {
        EXPECT_TRUE(c->IsCollected());
        EXPECT_FALSE(c->gameObject()->activeSelf()) << c->gameObject()->name();
    }
}

// The pick-up saves twice (its money change, then its own save); the store is written once, after
// the frame, with both.
TEST_F(PlacedCollectableTest, APickUpIsWrittenOnce) {
    TempDir dir;
    FaultyFileOps ops;  // counts the files put in place
    Preferences::Use(std::make_shared<PreferencesStore>(dir / "prefs.json", &ops));
    Place<Game::CollectableMoneyObject>("Money", {0, 1, 0});
    GameObject* car = Car<Game::Player>({0, 1, -10});
    engine.Step();
    DriveTo(car, {0, 1, 0});
    // Counting before the writes are done could miss a second one.
    ASSERT_TRUE(Preferences::WaitForWrites());
    EXPECT_EQ(ops.Calls(Op::Rename), 1);
    auto stored = nlohmann::json::parse(PreferencesStore(dir / "prefs.json").GetString("Profile"));
    EXPECT_EQ(stored["money"], 300);
    EXPECT_EQ(stored["cityStorage"]["internalDict"]["values"][0]["moneyCollected"][0], true);
    EXPECT_EQ(stored["cityStorage"]["totalMoneyCollected"], 1);
}

TEST_F(PlacedCollectableTest, ABodyWithoutPlayerPassesThroughAndAPlayerOnAParentCounts) {
    auto* money = Place<Game::CollectableMoneyObject>("Money");
    GameObject* traffic = Car<>({0, 1, -10});
    engine.Step();
    DriveTo(traffic, {0, 1, 10});
    EXPECT_FALSE(money->IsCollected());
    EXPECT_TRUE(money->gameObject()->activeSelf());
    EXPECT_EQ(Profile().Money(), 100);
    // The missing key shows that the pass did not even store an unchanged profile.
    EXPECT_FALSE(Preferences::HasKey("Profile"));
    Destroy(traffic);

    // The player's marker sits on the car's root; the collider that enters is on a child.
    GameObject* root = GameObject::Create("PlayerCar");
    root->AddComponent<Game::Player>();
    root->transform()->SetPosition({0, 1, 10});
    auto* rb = root->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    GameObject* body = GameObject::Create("Body", root);
    body->AddComponent<BoxCollider>()->SetSize({2, 1.5f, 4});
    engine.Step();
    // The kinematic body goes from z 10 to -10 and meets the item on the way, this time from the
    // other side than the traffic car.
    rb->MovePosition({0, 1, -10});
    engine.Step();
    EXPECT_TRUE(money->IsCollected());
    EXPECT_EQ(Profile().Money(), 300);
}

TEST_F(PlacedCollectableTest, ASavedFlagHidesTheItemBeforeItsFirstFrameAndTheTotalsSaturate) {
    // Set before the items are placed, because an item reads its flag when it is created.
    Profile().CurrentCity().MoneyCollectedArr()[1] = true;
    Profile().CityStorage().SetTotalMoneyCount(INT32_MAX);
    // The pick-up is worth 200 and 50 are left to the largest value, so a plain sum would run past
    // it by 150; the balance stops at the limit instead.
    Profile().SetMoney(INT32_MAX - 50);
    auto* first = Place<Game::CollectableMoneyObject>("Money0", {0, 1, 0});
    auto* second = Place<Game::CollectableMoneyObject>("Money1", {0, 1, 20});
    EXPECT_TRUE(second->IsCollected()) << "read when created";
    EXPECT_TRUE(second->gameObject()->activeSelf()) << "hidden only before its first frame";
    GameObject* car = Car<Game::Player>({0, 1, -10});
    engine.Step();
    EXPECT_FALSE(second->gameObject()->activeSelf());
    // Ends at z 10, short of the hidden second item at z 20.
    DriveTo(car, {0, 1, 10});
    EXPECT_TRUE(first->IsCollected());
    EXPECT_EQ(Profile().Money(), INT32_MAX) << "no wrap to a negative balance";
    EXPECT_EQ(Profile().CityStorage().TotalMoneyCount(), INT32_MAX);
}

}  // namespace
}  // namespace cd::test
