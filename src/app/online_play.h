#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/menu_wait.h"
#include "app/unowned_listeners.h"
#include "platform/core/ref.h"

namespace Game {
class OnlineLobby;
}

namespace cd::app {

// `citydrive run --online [--server URL] [--room NAME]`: once the menu is up, goes through the
// lobby into a room (join or create by name, else join random), lets the online city spawn the
// chosen car, and has the autopilot drive to the bonus money again and again. Against a room
// server the frames are paced to the wall clock, since the other players are real.
class OnlinePlay {
public:
    // Null (and a message on `error`) for a server address that cannot be one.
    static std::unique_ptr<OnlinePlay> Create(const std::string& server, const std::string& room, std::ostream& error);
    ~OnlinePlay();

    bool realTime() const { return !server_.empty(); }
    // Call before every frame; against a server (and with `pace`), first waits for the frame's
    // moment of the wall clock.
    void BeforeFrame(double frameStep, bool pace = true);
    // A failure that ends the run (the server cannot be reached), "" while there is none.
    const std::string& failure() const { return failure_; }
    // Leaves the room and lets the goodbye go out.
    void Finish();
    void Report(nlohmann::json& summary, std::ostream& out) const;

private:
    enum class Stage { WaitingForMenu, Connecting, Entering, Driving, BackInMenu, Done };

    OnlinePlay(std::string server, std::string room) : server_(std::move(server)), room_(std::move(room)) {}
    void EnterLobby();
    void Track();

    std::string server_;
    std::string room_;
    Stage stage_ = Stage::WaitingForMenu;
    MenuWait menu_;
    bool entered_ = false;  // asked the lobby for a room
    int64_t frame_ = 0;
    std::chrono::steady_clock::time_point start_{};
    Ref<Game::OnlineLobby> lobby_;
    Autopilot autopilot_;
    std::string failure_;
    std::string roomName_;
    int playersSeen_ = 0;
    bool master_ = false;        // at this client's last frame in the room
    bool sharedMaster_ = false;  // at its last frame with other players in the room
    bool shared_ = false;
    int pickups_ = 0;
    int earned_ = 0;
    std::vector<double> pickupTimes_;  // seconds of the run
    double masterSince_ = -1.0;
    int masterChanges_ = 0;
    bool sawOthersCar_ = false;
    int bonusMoneySeen_ = 0;  // the most bonus money copies at once
    int lost_ = 0;            // connections lost while in the room
    int rejoined_ = 0;        // and the room rejoined
    int playersSeenAfterRejoin_ = 0;
    bool sawOthersCarAfterRejoin_ = false;
    UnownedListeners listeners_;
};

}  // namespace cd::app
