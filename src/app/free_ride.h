#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/menu_wait.h"
#include "app/unowned_listeners.h"
#include "platform/core/event.h"

namespace cd::app {

// `citydrive run --free-ride ID`: once the menu is up, enters the city as its map would, lets the
// autopilot drive the player's car through it, and reports what the player would have seen.
class FreeRide {
public:
    // Null (and a message on `error`) when no city has the id.
    static std::unique_ptr<FreeRide> Create(int cityId, std::ostream& error);

    // Whether the autopilot drives (on unless set); off, the player does.
    void SetAutopilot(bool on) { drive_ = on; }
    // Call before every frame.
    void BeforeFrame();
    // In the city with nothing left for the autopilot to do.
    bool Finished() const;

    // The banners in the order they were shown: the text, and for a collection the kind
    // ("+100 map fragment"), since the amount alone does not tell the kinds apart.
    const std::vector<std::string>& notifications() const { return notifications_; }
    // Adds the free ride's part to the summary and prints it.
    void Report(nlohmann::json& summary, std::ostream& out) const;

private:
    enum class Stage { WaitingForMenu, Entering, Driving };

    FreeRide(int cityId, std::string scene) : cityId_(cityId), scene_(std::move(scene)) {}
    void Enter();
    void OnReady();

    int cityId_;
    std::string scene_;
    Stage stage_ = Stage::WaitingForMenu;
    MenuWait menu_;
    bool locked_ = false;
    bool drive_ = true;
    Autopilot autopilot_;
    std::vector<std::string> notifications_;
    // {"kind", "id"} per collection, in order.
    nlohmann::json collected_ = nlohmann::json::array();
    nlohmann::json waitingIds_;  // of each kind, those that stood waiting when the city was ready
    SubscriptionId readyListener_ = 0;
    UnownedListeners listeners_;
};

}  // namespace cd::app
