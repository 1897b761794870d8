/*
 * Drives the online lobby from connecting to the loaded city, and through its failures, on rooms
 * that live inside the test process. Each test creates the lobby from its template, calls or
 * clicks it, and steps the engine so that the network's answers arrive. It then reads the panels,
 * texts, session and stored preferences. Other players are separate clients of the same rooms.
 */
#include "online/online_lobby.h"

#include <gmock/gmock.h>

#include <chrono>
#include <regex>
#include <thread>

#include "online/connecting_panel.h"
#include "online_fixture.h"
#include "platform/core/scene_file.h"
#include "platform/io/preferences.h"
#include "race/waypoint_widget.h"
#include "support/child_process.h"

namespace cd::test {
namespace {

class OnlineLobbyTest : public OnlineTest {
protected:
    // The scene name is replaced before any room is entered, because that name decides which city
    // is loaded. One frame then runs, so callers get a lobby that has already been through its
    // first step.
    Game::OnlineLobby* Lobby() {
        GameObject* go = Templates::Instantiate("OnlineLobby");
        auto* lobby = go->GetComponent<Game::OnlineLobby>();
        lobby->onlineScene = "TestOnline";
        engine.Step();
        return lobby;
    }
    // An unset text reads as "(none)", so a missing reference fails a comparison instead of being
    // dereferenced.
    static std::string TextOf(const Ref<Text>& t) { return t ? t->text() : "(none)"; }
};

TEST_F(OnlineLobbyTest, TheDefaultNameIsTheStoredOneElseNewPlayerAndANumberAndConnectingStoresIt) {
    Game::OnlineLobby* lobby = Lobby();
    // Starts from the disconnected state, whatever the lobby did during its first frame.
    lobby->Disconnect();
    lobby->ShowOutOfLobby();
    EXPECT_THAT(TextOf(lobby->playerName), ::testing::MatchesRegex("Player [0-9]{1,5}"));
    EXPECT_TRUE(lobby->outOfLobbyPanel->activeSelf());
    EXPECT_FALSE(lobby->lobbyPanel->activeSelf());

    lobby->playerName->SetText("Speedy");
    // The click stores the name and hands it to the network at once: the checks below run before
    // another frame does.
    lobby->connectButton->Click();
    EXPECT_TRUE(lobby->connectingPanel->activeSelf()) << "shown while connecting";
    EXPECT_EQ(Preferences::GetString("PlayerName"), "Speedy");
    EXPECT_EQ(Network::NickName(), "Speedy");
    engine.RunFrames(2);
    EXPECT_TRUE(lobby->lobbyPanel->activeSelf());
    EXPECT_FALSE(lobby->connectingPanel->activeSelf());
    lobby->ShowOutOfLobby();
    EXPECT_EQ(TextOf(lobby->playerName), "Speedy") << "the stored name comes back";
}

TEST_F(OnlineLobbyTest, TheCountersShowPlayersOnlineAndRoomsEveryFrame) {
    // Two players share one room, giving 2 and 1; a third in a second room makes it 3 and 2. The
    // lobby's own client is connected but in no room, and the totals do not include it.
    auto a = Peer("first");
    auto b = Peer("first");
    Game::OnlineLobby* lobby = Lobby();
    lobby->Connect();
    engine.RunFrames(2);
    EXPECT_EQ(TextOf(lobby->totalPlayers), "Players online: 2");
    EXPECT_EQ(TextOf(lobby->totalRooms), "Rooms: 1");
    auto c = Peer("second");
    // Nothing asks the lobby to refresh; stepping the engine is enough for the texts to follow.
    engine.RunFrames(2);
    EXPECT_EQ(TextOf(lobby->totalPlayers), "Players online: 3");
    EXPECT_EQ(TextOf(lobby->totalRooms), "Rooms: 2");
}

TEST_F(OnlineLobbyTest, EnteringARoomMarksTheSessionClearsTheCareerRequestAndLoadsTheCityForTheRoom) {
    Profile().SetIsStartTrack(true);  // left over from a race
    Game::OnlineLobby* lobby = Lobby();
    lobby->Connect();
    engine.RunFrames(2);
    lobby->JoinRandomRoom();  // nobody is there: the lobby opens a room
    ASSERT_TRUE(engine.RunUntil([] { return Network::InRoom(); }, 5));
    EXPECT_TRUE(std::regex_match(Network::RoomName(), std::regex("Room [0-9]{1,3}"))) << Network::RoomName();
    EXPECT_TRUE(session->Multiplayer);
    EXPECT_FALSE(Profile().IsStartTrack());
    EXPECT_TRUE(loading->IsShown());
    // A client that joins after the level was requested can learn the scene only from the room, so
    // this shows that the scene was set for everyone and not just on this device.
    auto late = Peer(Network::RoomName());
    EXPECT_EQ(late->roomScene(), "TestOnline") << "the master loaded the scene for the room";
    ASSERT_TRUE(engine.RunUntil([] { return MyCar() != nullptr; }, 30));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TestOnline");
    EXPECT_FALSE(loading->IsShown()) << "the spawn hid it";
}

TEST_F(OnlineLobbyTest, AfterARaceTheOnlineCityIsNoRaceAndItsLoadingWindowGoes) {
    Profile().SetIsStartTrack(true);
    Game::OnlineLobby* lobby = Lobby();
    // This test loads the real city instead of the fixture's small one, hence the larger limit
    // while waiting for the car.
    lobby->onlineScene = "City_Online";
    lobby->Connect();
    engine.RunFrames(2);
    lobby->CreateRoom();
    ASSERT_TRUE(engine.RunUntil([] { return MyCar() != nullptr; }, 60));
    // The car may appear before the rest of the city has settled, so a few more frames run before
    // its objects are looked up.
    engine.RunFrames(5);
    EXPECT_TRUE(SceneManager::GetActiveScene()->Find("GameUI")) << "the free-ride interface";
    EXPECT_FALSE(SceneManager::GetActiveScene()->Find("TrackUI")) << "no race interface";
    EXPECT_FALSE(loading->IsShown());
    // TheMoney returns null unless exactly one bonus exists, so this also rules out a second one.
    // It asserts because the pointer is dereferenced below.
    ASSERT_TRUE(TheMoney()) << "the master placed the bonus money on one of the city's points";
    EXPECT_FALSE(SceneManager::GetActiveScene()->Find("OfflineOnly")) << "local traffic goes online";
    ASSERT_TRUE(UI::WaypointWidget::Instance);
    EXPECT_EQ(UI::WaypointWidget::Instance->Target.get(), TheMoney()->gameObject()) << "the marker points at it";
}

TEST_F(OnlineLobbyTest, AfterTheOnlineCityGaveUpOnALostServerTheLobbySaysSoOnce) {
    Game::OnlineLobby* lobby = Lobby();
    lobby->ShowOutOfLobby();
    EXPECT_EQ(TextOf(lobby->status), "");
    // The flag is static and outlives the scene change, which is how the city's news reaches the
    // lobby. Showing the panel uses it up, so the second showing has an empty status.
    Game::OnlineSession::serverLost = true;  // as the online city leaves for the menu
    lobby->Disconnect();
    lobby->ShowOutOfLobby();
    EXPECT_EQ(TextOf(lobby->status), "The connection to the server was lost");
    EXPECT_TRUE(lobby->outOfLobbyPanel->activeSelf());
    lobby->ShowOutOfLobby();
    EXPECT_EQ(TextOf(lobby->status), "") << "said once";
}

TEST_F(OnlineLobbyTest, AServerThatCannotBeReachedEndsInTheOutOfLobbyStateWithTheReason) {
    // Nothing is expected to listen on a free loopback port, so connecting fails without leaving
    // the machine. The address must be set before Connect.
    Network::UseServer("ws://127.0.0.1:" + std::to_string(FreeLoopbackPort()));
    Game::OnlineLobby* lobby = Lobby();
    lobby->Connect();
    // A real connection attempt takes wall-clock time, not engine time, so the loop is bounded by
    // the steady clock. If no error arrives within ten seconds the loop ends and the check below
    // fails, rather than the test hanging.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (lobby->lastError().empty() && std::chrono::steady_clock::now() < deadline) {
        engine.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_THAT(lobby->lastError(), ::testing::HasSubstr("cannot reach the room server"));
    EXPECT_TRUE(lobby->outOfLobbyPanel->activeSelf());
    EXPECT_FALSE(lobby->connectingPanel->activeSelf());
}

}  // namespace
}  // namespace cd::test
