/*
 * Takes a scripted player from the menu through the lobby into an online room and has the car
 * chase bonus money there. BeforeFrame moves the stages on and calls Track to sample the room,
 * while the network and session listeners count events, record a failure or change the stage
 * themselves. Finish takes a last sample before it closes the network, and Report writes out what
 * was gathered.
 */
#include "app/online_play.h"

#include <fmt/format.h>

#include <random>
#include <thread>

#include "game/game_data.h"
#include "online/bonus_money.h"
#include "online/online_car_spawner.h"
#include "online/online_lobby.h"
#include "online/online_session.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/network/network.h"
#include "platform/network/network_view.h"
#include "platform/vehicle/network_car_sync.h"
#include "platform/vehicle/vehicle_car.h"
#include "platform/vehicle/vehicle_registry.h"
#include "ui/windows/mode_selection.h"
#include "ui/windows/window.h"

namespace cd::app {
namespace {

// Pickup times and the moment of becoming master share this clock, so they can be compared within
// a run.
double RunSeconds() { return Time::realtimeSinceStartup(); }

}  // namespace

std::unique_ptr<OnlinePlay> OnlinePlay::Create(const std::string& server, const std::string& room,
                                               std::ostream& error) {
    if (!server.empty() && server.rfind("ws://", 0) != 0) {
        error << "--server: '" << server << "' is not a room server address (ws://host:port)\n";
        return nullptr;
    }
    auto play = std::unique_ptr<OnlinePlay>(new OnlinePlay(server, room));
    Network::UseServer(server);
    // Real players meet real rooms: names and room numbers must differ between devices.
    if (!server.empty())
        Random::InitState(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          std::random_device{}());
    // The listeners keep this plain pointer; moving the unique_ptr to the caller leaves the object
    // where it is.
    OnlinePlay* p = play.get();
    p->listeners_.Listen(Game::OnlineSession::BonusPaid, [p](int amount) {
        ++p->pickups_;
        p->earned_ += amount;
        p->pickupTimes_.push_back(RunSeconds());
    });
    p->listeners_.Listen(Network::OnMasterClientSwitched, [p](const NetPlayer&) { ++p->masterChanges_; });
    // On the way in. Once driving, a lost connection is the online city's to mend (it rejoins),
    // and only its giving up ends the run.
    p->listeners_.Listen(Network::OnConnectFailed, [p](const std::string& why) {
        if (p->stage_ != Stage::Driving) p->failure_ = why;
    });
    p->listeners_.Listen(Network::OnJoinRoomFailed, [p](const std::string& why) {
        // The lobby tries again where it can; a named room that cannot be entered ends the run.
        if (!p->room_.empty() && p->stage_ != Stage::Driving)
            p->failure_ = "cannot enter the room '" + p->room_ + "': " + why;
    });
    // Compared with rejoined_ in Finish: more losses than returns means the player was still out
    // when the run ended.
    p->listeners_.Listen(Game::OnlineCarSpawner::ConnectionLost, [p](const std::string&) { ++p->lost_; });
    p->listeners_.Listen(Game::OnlineCarSpawner::Rejoined, [p] {
        ++p->rejoined_;
        // Starts over at each return, so these two figures tell what was seen after the latest
        // one.
        p->playersSeenAfterRejoin_ = 0;
        p->sawOthersCarAfterRejoin_ = false;
    });
    p->listeners_.Listen(Game::OnlineCarSpawner::ServerLost, [p](const std::string& line) {
        p->failure_ = line;
        // In a window the player, back in the menu, turns to online play again and reads why.
        p->stage_ = Stage::BackInMenu;
        // The old counter has already reached its 60 frames from the first visit and would report
        // the menu as ready at once.
        p->menu_ = MenuWait();
    });
    return play;
}

OnlinePlay::~OnlinePlay() = default;

void OnlinePlay::EnterLobby() {
    // The player picks online play in the mode selection; the lobby window opens (disconnected, out
    // of the lobby), the player keeps the name it offers and taps connect.
    auto* modes = dynamic_cast<UI::Windows::ModeSelection*>(
        UI::Windows::Window::GetWindow(UI::Windows::WindowType::ModeSelection));
    if (!modes) {
        failure_ = "the menu has no mode selection window";
        return;
    }
    UI::Windows::Window::ShowWindow(UI::Windows::WindowType::ModeSelection);
    modes->ShowMultiplayer();
    Game::OnlineLobby* lobby = Game::OnlineLobby::Instance.get();
    if (!lobby) {
        failure_ = "the menu's lobby window has no lobby";
        return;
    }
    lobby_ = lobby;
    // Registered before Connect, so a connection that is made immediately is not missed.
    listeners_.Listen(Network::OnConnectedToMaster, [this] {
        // Only the first connection enters a room from here; a later one belongs to the city's own
        // rejoining.
        if (entered_ || !lobby_) return;
        entered_ = true;
        if (room_.empty())
            lobby_->JoinRandomRoom();
        else
            lobby_->JoinOrCreateRoom(room_);
        stage_ = Stage::Entering;
    });
    lobby->Connect();
    // If the connection was made inside Connect, this overwrites Entering, which makes no
    // difference: BeforeFrame handles the two stages alike.
    stage_ = Stage::Connecting;
}

// Samples the room once a frame. The highest counts are kept, so a player who leaves does not
// lower them, and outside a room nothing is touched, which preserves the last room's values for
// the report.
void OnlinePlay::Track() {
    if (!Network::InRoom()) return;
    roomName_ = Network::RoomName();
    playersSeen_ = std::max(playersSeen_, Network::PlayerCount());
    bool master = Network::IsMasterClient();
    // Set on the change to master, not on every frame as master; gaining the role a second time
    // replaces the first moment.
    if (master && !master_) masterSince_ = RunSeconds();
    master_ = master;
    // Stops updating once the player is alone, which keeps the role held while others were still
    // there.
    if (Network::PlayerCount() > 1) {
        shared_ = true;
        sharedMaster_ = master;
    }
    int monies = 0;
    // Adds 1 for each piece not yet taken, so the maximum below is the most that lay waiting at
    // once.
    for (auto* m : SceneManager::FindObjectsOfType<Game::BonusMoney>()) monies += !m->taken();
    bonusMoneySeen_ = std::max(bonusMoneySeen_, monies);
    bool others = false;
    for (auto* sync : SceneManager::FindObjectsOfType<NetworkCarSync>())
        if (!sync->IsMine()) others = true;
    sawOthersCar_ = sawOthersCar_ || others;
    // Before a first return there is nothing to tell apart, so these stay at their starting
    // values.
    if (rejoined_ > 0) {
        playersSeenAfterRejoin_ = std::max(playersSeenAfterRejoin_, Network::PlayerCount());
        sawOthersCarAfterRejoin_ = sawOthersCarAfterRejoin_ || others;
    }
}

void OnlinePlay::BeforeFrame(double frameStep, bool pace) {
    if (realTime() && pace) {
        auto now = std::chrono::steady_clock::now();
        if (frame_ == 0) start_ = now;
        // Due times count from the first frame, not from the previous one, so small delays do not
        // add up: at a step of 0.02, frame 50 is due 1.0 second after the start. A late frame is
        // not held, and the run catches up.
        auto due = start_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<double>(frameStep * static_cast<double>(frame_)));
        if (due > now) std::this_thread::sleep_until(due);
    }
    ++frame_;
    Track();
    switch (stage_) {
        case Stage::WaitingForMenu:
            if (menu_.Stood()) EnterLobby();
            break;
        case Stage::Connecting:
        case Stage::Entering: {
            VehicleCar* car = VehicleRegistry::ActivePlayerVehicle();
            auto* sync = car ? car->GetComponent<NetworkCarSync>() : nullptr;
            // The player's own networked car being there is the sign of arrival. From Driving on,
            // failed connections and room entries no longer end the run by themselves.
            if (sync && sync->IsMine()) stage_ = Stage::Driving;
            break;
        }
        case Stage::Driving: {
            // Steers for the bonus money while it is there, untaken and visible; otherwise this
            // fixed input is set on each frame until another piece appears.
            auto& money = Game::BonusMoney::Instance;
            if (money && !money->taken() && money->gameObject()->activeInHierarchy())
                autopilot_.DriveToward(money->transform()->position());
            else
                VehicleRegistry::SetPlayerInput({0.0f, 1.0f, 0.0f});
            break;
        }
        case Stage::BackInMenu:
            if (menu_.Stood()) {
                UI::Windows::Window::ShowWindow(UI::Windows::WindowType::ModeSelection);
                if (auto* modes = dynamic_cast<UI::Windows::ModeSelection*>(
                        UI::Windows::Window::GetWindow(UI::Windows::WindowType::ModeSelection)))
                    modes->ShowMultiplayer();
                stage_ = Stage::Done;
            }
            break;
        case Stage::Done:
            break;
    }
}

void OnlinePlay::Finish() {
    // Has to come before LeaveRoom, since Track records nothing outside a room.
    Track();
    // The run's time ran out while the city was still trying to rejoin: that is no success.
    if (failure_.empty() && lost_ > rejoined_)
        failure_ = fmt::format("lost the room server at {}; the room '{}' was not rejoined before the run ended",
                               server_.empty() ? "the in-process rooms" : server_, roomName_);
    stage_ = Stage::Done;
    Network::LeaveRoom();
    Network::Shutdown();
}

// Room, players and roles come from the values Track kept, so they are still there after Finish
// has left the room.
void OnlinePlay::Report(nlohmann::json& summary, std::ostream& out) const {
    summary["online"] = {
        {"server", server_.empty() ? "in-process" : server_},
        {"room", roomName_},
        {"playersSeen", playersSeen_},
        // The role held at the end of the play shared with others (or at the end, for a player
        // alone): when one of two players leaves first, the other is master only afterwards.
        {"master", shared_ ? sharedMaster_ : master_},
        {"masterAtExit", master_},
        {"bonusPickups", pickups_},
        {"moneyEarned", earned_},
        {"pickupTimes", pickupTimes_},
        {"masterSince", masterSince_},
        {"masterChanges", masterChanges_},
        {"sawOtherCars", sawOthersCar_},
        {"bonusMoneyAtOnce", bonusMoneySeen_},
        {"nickName", Network::NickName()},
        {"connectionLost", lost_},
        {"rejoined", rejoined_},
        {"playersSeenAfterRejoin", playersSeenAfterRejoin_},
        {"sawOtherCarsAfterRejoin", sawOthersCarAfterRejoin_},
    };
    out << fmt::format("online: room '{}' on {}\n", roomName_, server_.empty() ? "the in-process rooms" : server_);
    out << fmt::format("  players seen at once: {}, master at the end: {}\n", playersSeen_,
                       (shared_ ? sharedMaster_ : master_) ? "yes" : "no");
    // The sum of the amounts reported with each pickup, not a change in the profile's balance.
    out << fmt::format("  bonus money taken: {} (+{} money)\n", pickups_, earned_);
}

}  // namespace cd::app
