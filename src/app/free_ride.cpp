/*
 * Steps a scripted ride through its stages: BeforeFrame waits for the menu and calls Enter, which
 * loads the city, and the car spawner's Inited event then calls OnReady, which starts the driving.
 * OnReady also records what stands waiting and hooks the listeners that fill collected_ and
 * notifications_ while the city runs. Report can be called at whatever stage the ride reached; it
 * joins those records with the counts in the current profile and the text saved in the
 * preferences.
 */
#include "app/free_ride.h"

#include <fmt/format.h>

#include <algorithm>

#include "configs/city_data.h"
#include "game/car_spawner.h"
#include "game/collectable_money_object.h"
#include "game/container_collectable_trigger.h"
#include "game/game_data.h"
#include "game/map_fragment.h"
#include "game/notification_cams.h"
#include "game/speed_cam.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/device/culture.h"
#include "platform/io/preferences.h"
#include "scene_flow/scene_loader.h"
#include "utils/configs/config_loader.h"

namespace cd::app {
namespace {

// The ids of the collectables of a kind still waiting in the loaded city, in order.
template <class T>
std::vector<int> Waiting() {
    std::vector<int> ids;
    for (T* t : SceneManager::FindObjectsOfType<T>())
        if (!t->IsCollected()) ids.push_back(t->Id());
    // Sorting makes the list independent of the order in which the scene search returns objects,
    // so two runs can be compared.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A kind's key in the summary and, in words, what the banner's icon stands for.
struct KindNames {
    const char* key;
    const char* words;
};

// The keys must stay the same as those used in OnReady and Report, since the summary lists
// collections, waiting objects and counts under them.
KindNames NamesOf(Game::CollectableType type) {
    switch (type) {
        case Game::CollectableType::Map:
            return {"map", "map fragment"};
        case Game::CollectableType::Car:
            return {"car", "car part"};
        case Game::CollectableType::Cam:
            return {"cams", "speed camera"};
        case Game::CollectableType::Money:
            return {"money", "money"};
    }
    // Reached only for a value outside the four cases; the collection is then still recorded,
    // under "?".
    return {"?", "?"};
}

}  // namespace

// The id is checked before the run starts, and of the city's data only the scene name is kept for
// Enter to load.
std::unique_ptr<FreeRide> FreeRide::Create(int cityId, std::ostream& error) {
    auto city = Utils::Configs::ConfigLoader::Load<Configs::CityData>(cityId);
    if (!city) {
        error << "--free-ride: there is no city with id " << cityId << "\n";
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<FreeRide>(new FreeRide(cityId, city->SceneName()));
}

void FreeRide::BeforeFrame() {
    switch (stage_) {
        case Stage::WaitingForMenu:
            if (menu_.Stood()) Enter();
            break;
        // Nothing to do per frame here: OnReady, called by the event, moves the ride on to
        // Driving.
        case Stage::Entering:
            break;
        case Stage::Driving:
            if (drive_) autopilot_.Drive();
            break;
    }
}

// What the city map does when the player taps a city's run button: free ride (no track), the city
// made current, its scene loaded. A city the profile has not unlocked is entered all the same.
void FreeRide::Enter() {
    // Subscribed before the scene loads, so the event cannot be raised before there is a listener
    // for it.
    readyListener_ = listeners_.Listen(Game::CarSpawner::Inited, [this] { OnReady(); });
    Game::PlayerProfile& profile = Game::GameData::CurrentProfile();
    // Read on entry and kept, so the report tells the state the city had then, whatever the ride
    // changes later.
    locked_ = !profile.CityStorage()[cityId_].IsAvailable();
    if (locked_) Log::Warningf("free ride: city {} is not unlocked in this profile; entering it anyway", cityId_);
    // Both profile settings come before the load, so code that runs while the scene loads already
    // finds this city and no track.
    profile.SetIsStartTrack(false);
    profile.SetCurrentCityId(cityId_);
    Game::SceneLoader::Load(scene_);
    // Set after Load returns, so OnReady has to come later: if it ran inside Load, its Driving
    // would be overwritten here and the autopilot would never start.
    stage_ = Stage::Entering;
}

void FreeRide::OnReady() {
    // One arrival is enough: a second call would add the listeners below again and record each
    // collection twice.
    Game::CarSpawner::Inited.Unsubscribe(readyListener_);
    // Taken before the ride collects anything. Until this assignment waitingIds_ is null, which is
    // how Report knows that the city never became ready.
    waitingIds_ = {
        {"map", Waiting<Game::MapFragment>()},
        {"car", Waiting<Game::ContainerCollectableTrigger>()},
        {"money", Waiting<Game::CollectableMoneyObject>()},
        {"cams", Waiting<Game::SpeedCam>()},
    };
    // The banner has listened since the city loaded, so it has changed its text by the time
    // these later listeners read it.
    listeners_.Listen(Game::CollectableObject::OnCollected, [this](Game::CollectableObject* collected) {
        KindNames kind = NamesOf(collected->CollectableType());
        // Recorded before the banner is looked at, so a collection counts even with no banner. A
        // map fragment with id 3 adds {"kind": "map", "id": 3}.
        collected_.push_back({{"kind", kind.key}, {"id", collected->Id()}});
        auto& banner = Game::NotificationCams::Instance;
        if (banner && banner->successText)
            notifications_.push_back(fmt::format("{} {}", banner->successText->text(), kind.words));
    });
    // Passing a camera too slowly collects nothing, so it adds a banner text but no entry in
    // collected_.
    listeners_.Listen(Game::SpeedCam::OnTooSlow, [this](Game::SpeedCam*) {
        auto& banner = Game::NotificationCams::Instance;
        if (banner && banner->failText) notifications_.push_back(banner->failText->text());
    });
    stage_ = Stage::Driving;
}

// The stage test keeps an autopilot that has not started yet from ending the run.
bool FreeRide::Finished() const { return stage_ == Stage::Driving && autopilot_.Finished(); }

// The counts come from the profile, so they can include what was collected before this ride, while
// collected_ holds this ride's collections alone.
void FreeRide::Report(nlohmann::json& summary, std::ostream& out) const {
    Game::PlayerProfile& profile = Game::GameData::CurrentProfile();
    Game::City& city = profile.CityStorage()[cityId_];
    auto data = city.CityData();
    nlohmann::json collected = {
        {"map", {{"collected", city.MapCollected()}, {"total", data->MapCollectables()}}},
        {"car", {{"collected", city.CarCollected()}, {"total", data->CarCollectables()}}},
        {"money", {{"collected", city.MoneyCollected()}, {"total", data->MoneyCollectables()}}},
        {"cams", {{"collected", city.CamsCollected()}, {"total", data->CamsCount()}}},
    };
    nlohmann::json waiting = nlohmann::json::object();
    // Turns the id lists into sizes: ids [2, 5, 9] become 3. With waitingIds_ still null the loop
    // does not run and waiting stays an empty object.
    for (auto& [kind, ids] : waitingIds_.items()) waiting[kind] = ids.size();
    // This is the text as last saved, which may differ from the profile in memory that the counts
    // above are read from.
    std::string stored = Preferences::GetString(Game::GameData::key);
    summary["freeRide"] = {
        {"city", cityId_},
        {"scene", scene_},
        {"entered", stage_ == Stage::Driving},
        {"locked", locked_},
        {"waitingOnArrival", waiting},
        {"waitingOnArrivalIds", waitingIds_.is_null() ? nlohmann::json::object() : waitingIds_},
        {"collected", collected_},
        {"counts", collected},
        {"autopilot",
         {{"reached", autopilot_.reached()}, {"givenUp", autopilot_.givenUp()}, {"finished", autopilot_.Finished()}}},
    };
    // Parsing with exceptions off means damaged text gives a discarded value instead of ending the
    // report with a throw; no saved text gives null.
    summary["profile"] = stored.empty() ? nlohmann::json() : nlohmann::json::parse(stored, nullptr, false);

    const Culture& culture = Culture::Current();
    out << fmt::format("free ride: {} (city {}){}\n", scene_, cityId_, stage_ == Stage::Driving ? "" : ", never ready");
    // Without an arrival waiting has no keys, and get<int> on the nulls that the lookups would
    // return throws.
    if (!waitingIds_.is_null())
        out << fmt::format(
            "  waiting on arrival: {} map fragments, {} car parts, {} money pick-ups, {} closed cameras\n",
            waiting["map"].get<int>(), waiting["car"].get<int>(), waiting["money"].get<int>(),
            waiting["cams"].get<int>());
    out << fmt::format("  notifications ({}):\n", notifications_.size());
    for (const std::string& n : notifications_) {
        // A copy, so that line breaks can become spaces and each banner takes one printed line,
        // while notifications_ keeps the text as shown.
        std::string line = n;
        for (char& c : line)
            if (c == '\n') c = ' ';
        out << "    " << line << "\n";
    }
    out << "  money: " << culture.Format(profile.Money(), "N0") << "\n";
    // Gives "3/20" for 3 collected of 20. Only the collected number goes through the culture's
    // "N0" format; the total is printed plainly.
    auto count = [&](const char* kind) {
        return fmt::format("{}/{}", culture.Format(collected[kind]["collected"].get<int>(), "N0"),
                           collected[kind]["total"].get<int>());
    };
    out << fmt::format("  city {}: map fragments {}, car parts {}, money pick-ups {}, speed cameras {}\n", cityId_,
                       count("map"), count("car"), count("money"), count("cams"));
    out << "  saved profile: " << (stored.empty() ? "(none)" : stored) << "\n";
}

}  // namespace cd::app
