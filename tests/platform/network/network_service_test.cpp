/*
 * Runs one engine, whose static networking service shares an in-process room with a second, bare
 * NetworkClient, and checks what each side sees of the other's objects. SetUp puts this device
 * into the room first, loads the room's scene and only then lets the peer join. The tests step the
 * engine so that this device takes in what the peer did, and poll the peer for the other
 * direction, so a result is looked at only after the right side has had its turn.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/network/in_process_backend.h"
#include "platform/network/network.h"
#include "platform/network/network_view.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/network_car_sync.h"
#include "platform/vehicle/vehicle_car.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

// This device's networking service with another player in the same in-process room.
class NetworkServiceTest : public ::testing::Test {
protected:
    static EngineOptions Options() {
        EngineOptions o = FixtureOptions();
        // Fifty frames make one second; the pose counts and the distances per frame in the last
        // test are worked out from this.
        o.frameStep = 0.02;
        return o;
    }
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        SceneManager::RegisterScene("Arena", [](Scene&) { GameObject::Create("Ground"); });
        SceneManager::RegisterScene("Elsewhere", [](Scene&) {});
        Network::UseServer("");
        // A peer's spawn makes a copy here only if its template name starts with this folder.
        Network::SetTemplateFolder("Net/");
        Network::ConnectUsingSettings();
        engine.Step();
        Network::JoinOrCreateRoom("arena", {});
        engine.Step();
        // Nobody else is in the room yet, so this device must be its master before it picks the
        // level.
        ASSERT_TRUE(Network::IsMasterClient());
        Network::LoadLevel("Arena");
        engine.RunFrames(10);
        ASSERT_EQ(SceneManager::GetActiveScene()->name(), "Arena");
        // The peer has a backend object of its own and still finds "arena", so in-process rooms
        // are shared between backends. The engine doesn't drive this client; it needs its own Poll
        // calls.
        peer = std::make_unique<NetworkClient>(std::make_unique<InProcessBackend>());
        peer->Connect();
        peer->JoinRoom("arena");
        peer->Poll();
        ASSERT_TRUE(peer->InRoom());
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // Null means that no copy exists here. The tests look the object up again by id after a
    // destroy, because a pointer kept from before may no longer be good.
    GameObject* CopyOf(int id) {
        for (auto* v : SceneManager::FindObjectsOfType<NetworkView>())
            if (v->viewId() == id) return v->gameObject();
        return nullptr;
    }

    // Built before SetUp runs, so the static calls there have an engine to work on; the peer,
    // declared later, is destroyed first.
    Engine engine{Options()};
    std::unique_ptr<NetworkClient> peer;
};

TEST_F(NetworkServiceTest, OtherPlayersObjectsAreCopiedHereAndGoWhenTheRoomSaysSo) {
    int car = peer->Spawn("Net/Car", {3, 0, 4}, {1, 0, 0, 0}, false);
    int outside = peer->Spawn("Outside", {0, 0, 0}, {1, 0, 0, 0}, false);
    // Both spawns get the same step, so the first one's copy shows that the second was turned down
    // and not merely late.
    engine.Step();
    GameObject* copy = CopyOf(car);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->transform()->position(), glm::vec3(3, 0, 4));
    EXPECT_FALSE(copy->GetComponent<NetworkView>()->IsMine());
    EXPECT_FALSE(CopyOf(outside)) << "a peer names only templates of the networked folder";

    Network::Destroy(copy);  // not ours to destroy
    engine.Step();
    EXPECT_TRUE(CopyOf(car));
    peer->Destroy(car);
    engine.RunFrames(2);
    EXPECT_FALSE(CopyOf(car));
}

TEST_F(NetworkServiceTest, CopiesWaitForTheRoomsSceneAndMyObjectsLeaveWithMine) {
    GameObject* mine = Network::Instantiate("Net/Car", {0, 0, 0}, {1, 0, 0, 0});
    ASSERT_TRUE(mine);
    // The id is kept because the object itself goes with its scene, while the peer is asked about
    // it afterwards.
    int myId = mine->GetComponent<NetworkView>()->viewId();
    EXPECT_TRUE(mine->GetComponent<NetworkView>()->IsMine());
    engine.Step();
    peer->Poll();
    ASSERT_EQ(peer->objects().count(myId), 1u);

    // This device goes to another scene: its car goes with the scene, for everybody.
    SceneManager::LoadScene("Elsewhere");
    engine.RunFrames(2);
    peer->Poll();
    EXPECT_EQ(peer->objects().count(myId), 0u);
    int later = peer->Spawn("Net/Car", {1, 0, 1}, {1, 0, 0, 0}, false);
    engine.Step();
    EXPECT_FALSE(CopyOf(later)) << "not made outside the room's scene";
    // The peer spawned its car only once, while this device was elsewhere, so the copy made now
    // must come from a spawn that was remembered.
    Network::LoadLevel("Arena");
    engine.RunFrames(10);
    EXPECT_TRUE(CopyOf(later)) << "made once the room's scene is back";
}

TEST_F(NetworkServiceTest, TheCarSyncSendsTenPosesASecondAndSmoothsTheOthersCars) {
    GameObject* mine = Network::Instantiate("Net/Car", {0, 0, 0}, {1, 0, 0, 0});
    // Takes out the events queued so far, so that the count covers just the second that follows.
    peer->Poll();
    int poses = 0;
    for (int i = 0; i < 50; ++i) {  // one second
        engine.Step();
        for (auto& e : peer->Poll()) poses += e.kind == NetEvent::Kind::Pose;
    }
    EXPECT_EQ(poses, 10);
    EXPECT_TRUE(mine->GetComponent<VehicleCar>()->canControl());

    int car = peer->Spawn("Net/Car", {0, 0, 0}, {1, 0, 0, 0}, false);
    engine.Step();
    GameObject* copy = CopyOf(car);
    ASSERT_TRUE(copy);
    // Ten poses a second along x at 10 m/s; the copy follows 0.15 s behind without jumps (after
    // the first pose, which it takes as it comes).
    float lastX = 0.0f, biggestStep = 0.0f;
    bool between = false;
    // Each pose is followed by five frames of 0.02 s, so x grows by 1 m every 0.1 s, which agrees
    // with the 10 m/s sent along.
    for (int i = 1; i <= 20; ++i) {
        peer->SendPose({car, {static_cast<float>(i), 0, 0}, {1, 0, 0, 0}, {10, 0, 0}});
        for (int f = 0; f < 5; ++f) {
            engine.Step();
            float x = copy->transform()->position().x;
            // At 10 m/s a frame covers 0.2 m, just under the 0.25 allowed; a jump from pose to
            // pose would show as 1 m.
            if (i > 1) biggestStep = std::max(biggestStep, x - lastX);
            // The poses sent have whole x values, so a fraction can only come from smoothing.
            if (x != std::floor(x)) between = true;
            lastX = x;
        }
    }
    EXPECT_TRUE(copy->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FALSE(copy->GetComponent<VehicleCar>()->canControl());
    EXPECT_TRUE(between) << "it passes between the poses it was sent";
    EXPECT_LE(biggestStep, 0.25f) << "and moves by a frame's worth at a time";
    // 0.1 s after the last pose came, the copy plays 0.05 s before it: halfway from 19 to 20
    // (less the physics step it lags).
    EXPECT_NEAR(lastX, 19.5f, 0.3f);
    // One second without poses is far longer than the run-on: from the last pose at 20 it adds 10
    // * 0.25 = 2.5 and stays at 22.5.
    engine.RunFrames(50);
    EXPECT_NEAR(copy->transform()->position().x, 22.5f, 0.3f) << "it runs on 0.25 s at 10 m/s, then stops";
}

}  // namespace
}  // namespace cd::test
