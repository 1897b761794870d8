#pragma once

#include <string>

#include "online/online_session.h"
#include "platform/core/component.h"
#include "platform/core/static_ref.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace Game {

// The online lobby: the player's name, connecting, the lobby counters, creating and joining rooms,
// and entering a room, which marks the session online, shows the loading window and loads the
// online city for the whole room. It works on its own objects; the menu's lobby window shows and
// hides it (Disconnect and ShowOutOfLobby when shown, LeaveLobby when hidden).
class OnlineLobby : public cd::Component {
public:
    static inline cd::StaticRef<OnlineLobby> Instance;
    // Name clashes a create takes before it gives up.
    static constexpr int kCreateAttempts = 3;

    ~OnlineLobby() override;

    // Scene-configured.
    std::string onlineScene = OnlineSession::kOnlineScene;  // the scene rooms play in
    cd::Ref<cd::Text> playerName;                           // the name field
    cd::Ref<cd::Text> status;                               // why the last online play ended, if it failed
    cd::Ref<cd::Text> totalPlayers;                         // "Players online: n"
    cd::Ref<cd::Text> totalRooms;                           // "Rooms: n"
    cd::Ref<cd::GameObject> outOfLobbyPanel;                // shown while not connected
    cd::Ref<cd::GameObject> lobbyPanel;                     // shown while connected, out of a room
    cd::Ref<cd::GameObject> connectingPanel;                // shown while connecting or entering a room
    cd::Ref<cd::Button> connectButton, createRoomButton, joinRandomButton;

    // What the lobby window asks of it.
    void Disconnect();
    void ShowOutOfLobby();
    void LeaveLobby();

    // Bound to the lobby's buttons.
    void Connect();
    void CreateRoom();
    void JoinRoom(const std::string& name);
    void JoinRandomRoom();
    // Joins the room of that name, or creates it.
    void JoinOrCreateRoom(const std::string& name);

    // The last reason a connection or an entry failed, "" when none.
    const std::string& lastError() const { return lastError_; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    template <class V>
    void Reflect(V& v) {
        v("onlineScene", onlineScene);
        v("playerName", playerName);
        v("status", status);
        v("totalPlayers", totalPlayers);
        v("totalRooms", totalRooms);
        v("outOfLobbyPanel", outOfLobbyPanel);
        v("lobbyPanel", lobbyPanel);
        v("connectingPanel", connectingPanel);
        v("connectButton", connectButton);
        v("createRoomButton", createRoomButton);
        v("joinRandomButton", joinRandomButton);
    }

private:
    void ShowPanels(bool outOfLobby, bool lobby, bool connecting);
    void OnConnected();
    void OnConnectFailed(const std::string& why);
    void OnEnteredRoom();
    void OnEntryFailed(const std::string& why);
    void OnLeftRoom();

    enum class Asked { Nothing, Create, Join, JoinRandom, JoinOrCreate };
    Asked asked_ = Asked::Nothing;
    int createAttempts_ = 0;
    std::string lastError_;
};

}  // namespace Game
