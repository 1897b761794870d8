/*
 * Turns button presses into requests to the network service and answers its events by switching
 * panels. Connect and the room methods show the connecting panel and send a request; the outcome
 * comes back through OnConnected, OnEnteredRoom or the failure handlers. asked_ holds the kind of
 * the pending room request, which lets OnEntryFailed decide whether to open a room instead of
 * giving up. Entering a room prepares the shared session state and only then loads the online
 * scene.
 */
#include "online/online_lobby.h"

#include "game/game_data.h"
#include "localization/localizator.h"
#include "online/online_session.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/io/preferences.h"
#include "platform/network/network.h"
#include "scene_flow/scene_loader.h"
#include "scene_flow/session_data.h"
#include "ui/windows/window.h"

namespace Game {

OnlineLobby::~OnlineLobby() = default;

void OnlineLobby::Awake() {
    Instance = this;
    OnlineSession::UseNetworkedTemplates();
}

void OnlineLobby::Start() {
    if (connectButton) connectButton->onClick.Subscribe(this, [this] { Connect(); });
    if (createRoomButton) createRoomButton->onClick.Subscribe(this, [this] { CreateRoom(); });
    if (joinRandomButton) joinRandomButton->onClick.Subscribe(this, [this] { JoinRandomRoom(); });
}

void OnlineLobby::OnEnable() {
    cd::Network::OnConnectedToMaster.Subscribe(this, &OnlineLobby::OnConnected);
    cd::Network::OnConnectFailed.Subscribe(this, &OnlineLobby::OnConnectFailed);
    // A disconnection with a reason is handled like a failed connection. One without a reason
    // leaves the panels as the code that asked for it set them.
    cd::Network::OnDisconnected.Subscribe(this, [this](const std::string& why) {
        if (!why.empty()) OnConnectFailed(why);
    });
    cd::Network::OnJoinedRoom.Subscribe(this, &OnlineLobby::OnEnteredRoom);
    cd::Network::OnJoinRoomFailed.Subscribe(this, &OnlineLobby::OnEntryFailed);
    cd::Network::OnLeftRoom.Subscribe(this, &OnlineLobby::OnLeftRoom);
}

void OnlineLobby::OnDisable() {
    cd::Network::OnConnectedToMaster.Unsubscribe(this);
    cd::Network::OnConnectFailed.Unsubscribe(this);
    cd::Network::OnDisconnected.Unsubscribe(this);
    cd::Network::OnJoinedRoom.Unsubscribe(this);
    cd::Network::OnJoinRoomFailed.Unsubscribe(this);
    cd::Network::OnLeftRoom.Unsubscribe(this);
}

// The calls here turn on at most one panel; three times false clears the lobby away while the
// online scene loads. A panel the scene does not set is skipped.
void OnlineLobby::ShowPanels(bool outOfLobby, bool lobby, bool connecting) {
    if (outOfLobbyPanel) outOfLobbyPanel->SetActive(outOfLobby);
    if (lobbyPanel) lobbyPanel->SetActive(lobby);
    if (connectingPanel) connectingPanel->SetActive(connecting);
}

void OnlineLobby::Disconnect() { cd::Network::Disconnect(); }

void OnlineLobby::ShowOutOfLobby() {
    ShowPanels(true, false, false);
    if (playerName) playerName->SetText(OnlineSession::DefaultName());
    if (status)
        status->SetText(OnlineSession::serverLost ? Localization::Localizator::GetString("Lobby_ServerLost") : "");
    // Cleared once the text is written, so the notice shows a single time and the next call
    // empties the status.
    OnlineSession::serverLost = false;
}

void OnlineLobby::LeaveLobby() {
    // Inside a room the connection has to survive the lobby being hidden, as the game goes on over
    // it.
    if (!cd::Network::InRoom()) cd::Network::Disconnect();
    ShowPanels(true, false, false);
}

void OnlineLobby::Connect() {
    // An empty or missing name field falls back to the default. The result is stored, so a
    // randomly numbered name drawn here is kept for later sessions.
    std::string name = playerName && !playerName->text().empty() ? playerName->text() : OnlineSession::DefaultName();
    cd::Preferences::SetString(OnlineSession::kPlayerNameKey, name);
    cd::Network::SetNickName(name);
    lastError_.clear();
    ShowPanels(false, false, true);
    cd::Network::ConnectUsingSettings();
}

void OnlineLobby::OnConnected() { ShowPanels(false, true, false); }

void OnlineLobby::OnConnectFailed(const std::string& why) {
    lastError_ = why;
    // The pending room request went with the connection, so a later entry failure must not be read
    // as its answer.
    asked_ = Asked::Nothing;
    ShowPanels(true, false, false);
}

void OnlineLobby::CreateRoom() {
    // Also set when OnEntryFailed calls this after a failed random join, so that a further failure
    // is counted as a failed creation.
    asked_ = Asked::Create;
    ShowPanels(false, false, true);
    cd::Network::CreateRoom(OnlineSession::NewRoomName(), {true, true, cd::kMaxPlayersPerRoom});
}

void OnlineLobby::JoinRoom(const std::string& name) {
    asked_ = Asked::Join;
    ShowPanels(false, false, true);
    cd::Network::JoinRoom(name);
}

void OnlineLobby::JoinRandomRoom() {
    asked_ = Asked::JoinRandom;
    ShowPanels(false, false, true);
    cd::Network::JoinRandomRoom();
}

void OnlineLobby::JoinOrCreateRoom(const std::string& name) {
    asked_ = Asked::JoinOrCreate;
    ShowPanels(false, false, true);
    cd::Network::JoinOrCreateRoom(name, {true, true, cd::kMaxPlayersPerRoom});
}

// The failure of a random join goes to CreateRoom without being counted, because the first
// condition short-circuits. Failed creations are counted whatever their reason: with
// kCreateAttempts at 3, the first and second bring the counter to 1 and 2 and try again with a new
// name, and the third reaches 3 and gives up. A failed join by name is not retried.
void OnlineLobby::OnEntryFailed(const std::string& why) {
    lastError_ = why;
    // No open room to join at random: open one. A new room's name taken: draw another.
    if (asked_ == Asked::JoinRandom || (asked_ == Asked::Create && ++createAttempts_ < kCreateAttempts)) {
        CreateRoom();
        return;
    }
    asked_ = Asked::Nothing;
    createAttempts_ = 0;
    // Back to the lobby panel while the connection stands; without one, no panel is shown from
    // here.
    ShowPanels(false, cd::Network::IsConnectedAndReady(), false);
}

void OnlineLobby::OnEnteredRoom() {
    asked_ = Asked::Nothing;
    createAttempts_ = 0;
    lastError_.clear();
    // Must be set before the scene loads: OnlineCarSpawner::Awake destroys its own object when the
    // session is not multiplayer.
    if (SessionData::Instance) SessionData::Instance->Multiplayer = true;
    // A career track asked for before must not turn the online city into a race.
    GameData::CurrentProfile().SetIsStartTrack(false);
    SceneLoader::ShowLoadingWindow();
    ShowPanels(false, false, false);
    // The service has to know onlineScene as a scene rooms may play in before LoadLevel asks for
    // it.
    OnlineSession::UseNetworkedTemplates(onlineScene);
    cd::Network::LoadLevel(onlineScene);
}

void OnlineLobby::OnLeftRoom() {
    ShowPanels(false, cd::Network::IsConnectedAndReady(), false);
    UI::Windows::Window::HideWindow(UI::Windows::WindowType::Multiplayer);
}

void OnlineLobby::Update() {
    // While disconnected or in a room the counters keep their last text; otherwise they are
    // rewritten on each update.
    if (!cd::Network::IsConnectedAndReady() || cd::Network::InRoom()) return;
    using Localization::Localizator;
    if (totalPlayers)
        totalPlayers->SetText(Localizator::GetString("TotalPlayer") + ": " +
                              std::to_string(cd::Network::CountOfPlayers()));
    if (totalRooms)
        totalRooms->SetText(Localizator::GetString("TotalRooms") + ": " + std::to_string(cd::Network::CountOfRooms()));
}

CD_REGISTER_COMPONENT(OnlineLobby);

}  // namespace Game
