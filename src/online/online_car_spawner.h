#pragma once

#include "platform/core/component.h"
#include "platform/core/static_ref.h"
#include "platform/network/room_types.h"

namespace Game {

// Spawns this client's car in the online city through the networking service: the chosen car's
// networked template, 1 unit above the player's last pose (or the spawn point), with the player
// marker; then the master places the bonus money. Every client in a room spawns its own car. It
// can also connect from this scene (reconnectIfFails) and join a room by itself.
class OnlineCarSpawner : public cd::Component {
public:
    static inline cd::StaticRef<OnlineCarSpawner> Instance;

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

private:
    void OnJoinedRoom();
    void OnPlayersChanged(const cd::NetPlayer&);
    void RefreshPlayersCount();
    bool offline_ = false;
};

}  // namespace Game
