/*
 * Plays the online city with this device as one client and plain peers as the others, covering the
 * bonus money, the cars, the change of master and the way back offline. The first to enter the
 * room is its master, so a Peer() made before EnterOnline() makes this device a guest, and one
 * made after it leaves this device in charge. The master places the money, while a device is paid
 * only for its own car. Peers take in room news when polled and this device while frames run, so
 * both are needed before their views are compared.
 */
#include <gmock/gmock.h>

#include <set>

#include "game/game_data.h"
#include "game/player.h"
#include "online/connecting_panel.h"
#include "online/online_car_list.h"
#include "online_fixture.h"
#include "platform/core/scene_file.h"
#include "platform/core/time.h"
#include "platform/network/network_view.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;

TEST_F(OnlineTest, TakingTheBonusMoneyPaysFiveHundredOnceSavesShowsItAndMovesIt) {
    EnterOnline();
    ASSERT_EQ(Profile().Money(), 100);
    Game::BonusMoney* money = TheMoney();
    ASSERT_TRUE(money) << "the master placed one bonus money";
    // Index and position are kept as values because taking the money replaces it; the object has
    // to be asked for again after the drive.
    int at = money->SpawnCheckpointIndex;
    glm::vec3 where = money->transform()->position();
    EXPECT_EQ(where, pointsAt[static_cast<size_t>(at)]);

    DriveMyCarThrough(where);
    EXPECT_EQ(Profile().Money(), 600);
    EXPECT_THAT(Stored(), ::testing::HasSubstr(R"("money":600)")) << "saved at once";
    auto* note = Game::NotificationCams::Instance.get();
    EXPECT_EQ(note->successText->text(), "+500");
    EXPECT_EQ(note->icon->sprite(), "icon_money");
    EXPECT_THAT(paid, ElementsAre(500));
    EXPECT_EQ(UI::Windows::Game::Instance->cash->text(), "600") << "the in-game window's stats were refreshed";

    Game::BonusMoney* moved = TheMoney();
    ASSERT_TRUE(moved) << "still exactly one in the room";
    EXPECT_NE(moved->SpawnCheckpointIndex, at) << "it moved to another point";
    // The sweep runs 15 units to either side of the spot along z, and the points are 100 units or
    // more apart, so it cannot touch the money at its new place. A second payment would show as
    // 1100.
    DriveMyCarThrough(where);
    EXPECT_EQ(Profile().Money(), 600) << "the old spot pays nothing";
}

TEST_F(OnlineTest, WithThreePointsAndTheMoneyAtOneTheNextPlaceIsZeroOrTwo) {
    EnterOnline();
    auto* manager = Game::MultiplayerBonusManager::Instance.get();
    std::set<int> seen;
    for (int k = 0; k < 30; ++k) {
        // Puts the money at point 1 before each draw, so the rule against repeating a point leaves
        // 0 and 2. If both are equally likely, 30 draws miss one of them about once in 500 million
        // runs.
        TheMoney()->SpawnCheckpointIndex = 1;
        manager->Spawn(false);
        engine.Step();
        ASSERT_EQ(Monies().size(), 1u);
        seen.insert(TheMoney()->SpawnCheckpointIndex);
    }
    EXPECT_EQ(seen, (std::set<int>{0, 2}));
}

TEST_F(OnlineTest, OnePointTakesTheMoneyAgainAndNoPointPlacesNothing) {
    // Must come before EnterOnline(), because BuildCity() reads the list when the scene loads.
    // With one point the rule against repeating a point has to give way, or the choice would never
    // end.
    pointsAt = {{0, 0, 50}};
    EnterOnline();
    Game::MultiplayerBonusManager::Instance->Spawn(false);
    engine.Step();
    ASSERT_EQ(Monies().size(), 1u) << "the re-spawn did not loop for ever, and left one";
    EXPECT_EQ(TheMoney()->SpawnCheckpointIndex, 0);

    LogCapture log;
    // Without points the old money must survive, so the points have to be checked before anything
    // is removed.
    Game::MultiplayerBonusManager::Instance->pointsContainer = nullptr;
    Game::MultiplayerBonusManager::Instance->Spawn(false);
    engine.Step();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no bonus points"));
    EXPECT_EQ(Monies().size(), 1u) << "nothing placed, nothing taken away";
}

TEST_F(OnlineTest, AnotherPlayersCarPaysNothingHereAndOnTheMasterMovesTheMoney) {
    EnterOnline();
    auto peer = Peer();
    // The car starts more than 140 units from the nearest bonus point, so it takes nothing before
    // the drive.
    int car = peer->Spawn("Online/Car_1", {200, 1, 200}, {1, 0, 0, 0}, false);
    engine.RunFrames(3);
    Game::BonusMoney* money = TheMoney();
    ASSERT_TRUE(money);
    int at = money->SpawnCheckpointIndex;
    glm::vec3 target = money->transform()->position();
    // The peer drives through it: poses at ten a second, on this device smoothed behind time.
    for (int i = 0; i <= 20; ++i) {
        // The offset along z runs from -20 to 20 in steps of 2, passing the money at i = 10. Two
        // units per pose at ten poses a second match the speed of 20 sent along, and five frames
        // per pose make 50 frames a second.
        glm::vec3 p = target + glm::vec3(0, 1, -20 + 2.0f * i);
        peer->SendPose({car, p, {1, 0, 0, 0}, {0, 0, 20}});
        engine.RunFrames(5);
        peer->Poll();
    }
    // The peer's car is shown behind time here, so it needs more frames to finish its path after
    // the last pose.
    engine.RunFrames(20);
    EXPECT_EQ(Profile().Money(), 100) << "nothing for this player";
    EXPECT_TRUE(paid.empty());
    ASSERT_TRUE(TheMoney()) << "one money, moved by the master";
    EXPECT_NE(TheMoney()->SpawnCheckpointIndex, at);
}

TEST_F(OnlineTest, AJoiningPlayerGetsACarOneUnitAboveThePoseAndThePlayerCountEachSpawn) {
    auto master = Peer();
    EnterOnline();
    engine.Step();  // the room confirms the car
    EXPECT_FALSE(Network::IsMasterClient());
    GameObject* car = MyCar();
    ASSERT_TRUE(car) << "every client in the room gets its car, not only the master";
    // From the spawn point (5, 0, -10) the car is made at (5, 1, -10). The pose told to the room
    // is compared, since physics may have moved the car itself by now.
    EXPECT_EQ(MyCarMadeAt(), spawnAt + glm::vec3(0, 1, 0));
    EXPECT_TRUE(car->GetComponent<Game::Player>()) << "collectables and cameras know it";
    EXPECT_TRUE(car->GetComponent<NetworkView>()->IsMine());
    EXPECT_FALSE(loading->IsShown());
    EXPECT_EQ(PlayersShown(), "2/4");
    EXPECT_TRUE(Monies().empty()) << "only the master places the money";

    // A re-spawn takes the car's pose, one unit higher, and drops the old car for everybody.
    car->GetComponent<Rigidbody>()->SetPosition({40, 0, 30});
    engine.Step();
    // Read after the step, so that it is the pose the new car is derived from and not just the one
    // set above.
    glm::vec3 before = car->transform()->position();
    // Emptied so that the same "2/4" can only reappear if the re-spawn writes it.
    UI::Windows::Game::Instance->players->SetText("");
    // A Ref turns empty when its object is destroyed, which a plain pointer would not show.
    Ref<GameObject> old = car;
    Game::OnlineCarSpawner::Instance->Spawn();
    engine.RunFrames(2);
    EXPECT_FALSE(old) << "the old car is gone";
    EXPECT_EQ(MyCarMadeAt(), before + glm::vec3(0, 1, 0));
    EXPECT_EQ(PlayersShown(), "2/4") << "the re-spawn refreshed the count";
    master->Poll();
    // The one object is the car: the master here is a plain client, which has placed no money.
    EXPECT_EQ(master->objects().size(), 1u) << "the others see one car of this player";

    auto third = Peer();
    engine.RunFrames(2);
    EXPECT_EQ(PlayersShown(), "3/4") << "a player entering refreshes the count";
}

TEST_F(OnlineTest, TheMasterLeavingHandsOverAndTheRoomsMoneyStaysCollectable) {
    auto master = Peer();
    EnterOnline();
    // The last argument makes it a room object, which stays when its creator leaves. A player's
    // car is spawned with false.
    int id = master->Spawn("Online/BonusMoney", pointsAt[2], {1, 0, 0, 0}, true);
    engine.RunFrames(2);
    ASSERT_TRUE(TheMoney());
    master->LeaveRoom();
    engine.RunFrames(2);
    EXPECT_TRUE(Network::IsMasterClient());
    ASSERT_TRUE(TheMoney()) << "the room object outlived its creator";
    EXPECT_EQ(TheMoney()->GetComponent<NetworkView>()->viewId(), id);
    // The money lies at point 2, yet this copy says 0: the room passes on the position but not the
    // index.
    EXPECT_EQ(TheMoney()->SpawnCheckpointIndex, 0) << "the new master's copy knows no point";

    DriveMyCarThrough(pointsAt[2]);
    EXPECT_EQ(Profile().Money(), 600);
    ASSERT_TRUE(TheMoney()) << "the new master placed the next one";
    // The view id proves that this is a new object. The index could not, since the old copy did
    // not hold its real point.
    EXPECT_NE(TheMoney()->GetComponent<NetworkView>()->viewId(), id);
}

// The master gone before its money reached the room (its process died while its city loaded):
// the new master places it, so the room is never left without one.
TEST_F(OnlineTest, AMasterGoneBeforeItPlacedTheMoneyLeavesItToTheNewMaster) {
    auto master = Peer();
    EnterOnline();
    engine.Step();
    ASSERT_TRUE(Monies().empty());
    master->LeaveRoom();
    engine.RunFrames(2);
    ASSERT_TRUE(Network::IsMasterClient());
    ASSERT_EQ(Monies().size(), 1u);
    // Joins after the money was placed, so it sees the money only if the room keeps it for
    // newcomers.
    auto peer = Peer();
    engine.RunFrames(2);
    peer->Poll();
    int monies = 0;
    for (auto& [id, o] : peer->objects()) monies += o.path == "Online/BonusMoney";
    EXPECT_EQ(monies, 1) << "a room object the others see";
    DriveMyCarThrough(TheMoney()->transform()->position());
    EXPECT_EQ(Profile().Money(), 600);
}

TEST_F(OnlineTest, TheMastersCarSpawningAgainLeavesOneMoneyInTheRoom) {
    EnterOnline();
    auto peer = Peer();
    // The car was already spawned on entering, so these are the second and third spawns. The money
    // is counted both in the peer's view and here, so an extra one on either side would be
    // noticed.
    Game::OnlineCarSpawner::Instance->Spawn();
    engine.RunFrames(2);
    Game::OnlineCarSpawner::Instance->Spawn();
    engine.RunFrames(2);
    peer->Poll();
    int monies = 0;
    for (auto& [id, o] : peer->objects()) monies += o.path == "Online/BonusMoney";
    EXPECT_EQ(monies, 1) << "a first spawn of the master's car adds no second money";
    EXPECT_EQ(Monies().size(), 1u);
}

TEST_F(OnlineTest, AfterLeavingTheRoomTheNextCityIsOffline) {
    EnterOnline();
    EXPECT_TRUE(SceneManager::FindObjectOfType<Game::MultiplayerBonusManager>());
    EXPECT_FALSE(SceneManager::GetSceneByName("TestOnline")->Find("OfflineOnly")) << "destroyed online";
    // The room is left before the load, and the session flag is off as soon as Load() returns. The
    // online components of the new scene therefore find an offline session when they wake up and
    // remove themselves.
    Network::LeaveRoom();
    Game::SceneLoader::Load("TestOnline");
    EXPECT_FALSE(session->Multiplayer);
    engine.RunFrames(10);
    EXPECT_FALSE(Game::OnlineCarSpawner::Instance) << "offline, the online spawner removes itself";
    EXPECT_FALSE(Game::MultiplayerBonusManager::Instance);
    EXPECT_TRUE(SceneManager::GetActiveScene()->Find("OfflineOnly"));
}

TEST_F(OnlineTest, TheConnectingPanelsDotsStepEveryFifthOfASecondOfRealTime) {
    GameObject* panel = GameObject::Create("Connecting");
    auto* c = panel->AddComponent<Game::ConnectingPanel>();
    c->loadingText = GameObject::Create("Text", panel)->AddComponent<Text>();
    Time::SetTimeScale(0);  // real time, even with the game stood still
    std::vector<std::string> shown;
    for (int frame = 0; frame < 50; ++frame) {
        engine.Step();
        // Only changes are recorded. Fifty frames of 0.02 seconds make one second, which is five
        // steps of a fifth: three dots added, back to none, then one dot again, giving six texts
        // with the first.
        if (shown.empty() || shown.back() != c->loadingText->text()) shown.push_back(c->loadingText->text());
    }
    EXPECT_THAT(shown, ElementsAre("Loading", "Loading.", "Loading..", "Loading...", "Loading", "Loading."));
}

TEST(OnlineContent, EveryCarHasItsNetworkedTemplateInCarIdOrder) {
    Engine engine;
    const auto& list = Game::OnlineCarList::Get();
    ASSERT_EQ(list.vehicles.size(), 8u);
    // The id is the position in the list, so id 3 must give "Online/Car_3"; a reordered list would
    // hand players the wrong car. Id 8 is the first one past the end and must throw.
    for (int id = 0; id < 8; ++id) {
        std::string path = list.PathOf(id);
        EXPECT_EQ(path, "Online/Car_" + std::to_string(id));
        auto car = Templates::Build(path);
        EXPECT_TRUE(car->GetComponent<NetworkCarSync>()) << path;
        EXPECT_TRUE(car->GetComponent<VehicleCar>()) << path;
    }
    EXPECT_THROW(list.PathOf(8), std::out_of_range);
    EXPECT_TRUE(Templates::Build("Online/BonusMoney")->GetComponent<Game::BonusMoney>());
    // The online city: its spawn point, at least two bonus points, the two online components.
    ASSERT_TRUE(SceneManager::Exists("City_Online"));
}

}  // namespace
}  // namespace cd::test
