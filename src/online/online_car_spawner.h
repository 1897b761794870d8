#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/static_ref.h"
#include "platform/network/room_types.h"

namespace Game {

// Spawns this client's car in the online city through the networking service: the chosen car's
// networked template, 1 unit above the player's last pose (or the spawn point), with the player
// marker; then the master places the bonus money. Every client in a room spawns its own car. It
// can also connect from this scene (reconnectIfFails) and join a room by itself.
//
// A connection lost while in the room (the server went away) shows the loading window and, with
// reconnectIfFails, rejoins the same room by name for up to kRejoinSeconds (the room may live on
// in another server process, or the server come back); failing that, it leaves for the menu and
// says the server was lost (ServerLost).
class OnlineCarSpawner : public cd::Component {
public:
    static inline cd::StaticRef<OnlineCarSpawner> Instance;
    static constexpr double kRejoinSeconds = 20.0;
    static constexpr double kRejoinPauseSeconds = 1.0;
    // The connection was lost (why) / the room rejoined / given up (one line naming the server).
    static inline cd::StaticEvent<const std::string&> ConnectionLost;
    static inline cd::StaticEvent<> Rejoined;
    static inline cd::StaticEvent<const std::string&> ServerLost;

    ~OnlineCarSpawner() override;

    // Scene-configured.
    bool reconnectIfFails = false;
    cd::Ref<cd::GameObject> spawnPoint;
    cd::Ref<cd::GameObject> menu;  // shown instead of spawning after a connection made from here

    bool connectedWithThis = false;

    // Spawns (or re-spawns) this client's car.
    void Spawn();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    template <class V>
    void Reflect(V& v) {
        v("reconnectIfFails", reconnectIfFails);
        v("spawnPoint", spawnPoint);
        v("menu", menu);
    }

    bool rejoining() const { return rejoinUntil_ >= 0.0; }

private:
    void OnConnectionLost(const std::string& why);
    void TryRejoin();
    void RejoinFailed(const std::string& why);
    void OnJoinedRoom();
    void OnPlayersChanged(const cd::NetPlayer&);
    void RefreshPlayersCount();
    bool offline_ = false;
    std::string room_;           // the room this scene plays in, to rejoin by name
    double rejoinUntil_ = -1.0;  // real time when rejoining gives up; negative when not rejoining
    std::string lossReason_;
};

}  // namespace Game
