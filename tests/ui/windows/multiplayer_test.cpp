/*
 * Checks that the online lobby and its window stay in step: opening the window starts
 * disconnected, hiding it drops the connection, and leaving a room hides it. The tests open the
 * window from the mode selection, connect through the lobby, then switch windows or leave a room
 * and look at both the network state and the lobby's panels.
 */
#include "ui/windows/multiplayer.h"

#include "menu_fixture.h"
#include "online/online_lobby.h"
#include "platform/network/network.h"
#include "platform/ui/button.h"
#include "ui/windows/mode_selection.h"

namespace cd::test {
namespace {

using UI::Windows::Window;
using UI::Windows::WindowType;

class MultiplayerTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Chosen before the menu loads, so the lobby in the scene finds it already set.
        Network::UseServer("");
        LoadMenu();
    }
    static Game::OnlineLobby& Lobby() { return *Game::OnlineLobby::Instance; }
    void OpenFromModeSelection() {
        Window::ShowWindow(WindowType::ModeSelection);
        static_cast<UI::Windows::ModeSelection*>(Window::GetWindow(WindowType::ModeSelection))->ShowMultiplayer();
        engine.Step();
    }
    // Confirms a live connection and the lobby panel first; without that, the later checks for
    // being disconnected would pass for no reason.
    void ConnectInLobby() {
        Lobby().Connect();
        engine.RunFrames(2);
        ASSERT_TRUE(Network::IsConnectedAndReady());
        ASSERT_TRUE(Lobby().lobbyPanel->activeSelf());
    }
};

TEST_F(MultiplayerTest, EveryVisitStartsDisconnectedAndOutOfTheLobbyAlsoTwiceInARow) {
    OpenFromModeSelection();
    EXPECT_TRUE(Window::GetWindow(WindowType::Multiplayer)->IsShown());
    ASSERT_TRUE(Game::OnlineLobby::Instance) << "the lobby lives in the lobby window";
    ConnectInLobby();

    // Its own button again, from the mode selection's row: hidden and shown, so reset.
    Window::ShowWindow(WindowType::ModeSelection);
    At("MenuCanvas/Windows/ModeSelection/Modes/Multiplayer")->GetComponent<Button>()->Click();
    engine.Step();
    EXPECT_TRUE(Window::GetWindow(WindowType::Multiplayer)->IsShown());
    EXPECT_FALSE(Network::IsConnectedAndReady());
    EXPECT_TRUE(Lobby().outOfLobbyPanel->activeSelf());
    EXPECT_FALSE(Lobby().lobbyPanel->activeSelf());

    ConnectInLobby();
    Window::ShowWindow(WindowType::Multiplayer);  // shown while shown: hidden and shown again
    // No frame runs in between, so the disconnecting has to happen within ShowWindow itself.
    EXPECT_FALSE(Network::IsConnectedAndReady());
    EXPECT_TRUE(Lobby().outOfLobbyPanel->activeSelf());
}

TEST_F(MultiplayerTest, ShowingAnyOtherWindowLeavesTheLobby) {
    OpenFromModeSelection();
    ConnectInLobby();
    Window::ShowWindow(WindowType::Settings);
    EXPECT_FALSE(Network::IsConnectedAndReady());
    EXPECT_FALSE(Window::GetWindow(WindowType::Multiplayer)->IsShown());
}

TEST_F(MultiplayerTest, HavingLeftARoomTheLobbyHidesItsWindow) {
    OpenFromModeSelection();
    Lobby().onlineScene = "";  // stay in the menu for this
    ConnectInLobby();
    Lobby().CreateRoom();
    ASSERT_TRUE(engine.RunUntil([] { return Network::InRoom(); }, 5));
    // Still shown while in the room, so its hiding below can be put down to leaving.
    ASSERT_TRUE(Window::GetWindow(WindowType::Multiplayer)->IsShown());
    Network::LeaveRoom();
    // Gives the news of having left time to reach the lobby.
    engine.RunFrames(2);
    EXPECT_FALSE(Window::GetWindow(WindowType::Multiplayer)->IsShown());
}

}  // namespace
}  // namespace cd::test
