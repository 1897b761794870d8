/*
 * Plays career tracks through the game's own interface and keeps what a player would have seen.
 * BeforeFrame polls a stage machine once a frame, and the listeners set up in Create move the same
 * stage_ when the city is ready, the race starts or it ends, which can happen inside a Tap.
 * OnReady appends an entry to runs_; Watch, WatchSplits, OnEnded and AnswerResult then work on
 * that last entry or its printout, and Report turns the entries into JSON and text. A step that
 * cannot go on ends in Fail, which leaves the machine in Done.
 */
#include "app/career_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ads/interstitial_timer.h"
#include "configs/city_data.h"
#include "configs/track_data.h"
#include "game/car_spawner.h"
#include "game/game_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/device/culture.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_points_mode.h"
#include "race/ghost_race.h"
#include "race/mission_controller.h"
#include "race/track_ui.h"
#include "scene_flow/scene_loader.h"
#include "ui/windows/career_track_details.h"
#include "utils/configs/config_loader.h"

namespace cd::app {
namespace {

using Game::MissionController;
using UI::TrackUI;

// Real seconds a player takes to read a panel before tapping on it.
constexpr double kReadSeconds = 1.0;
// Real seconds a doubled reward may take to arrive (a rewarded video runs 30 by default).
constexpr double kVideoSeconds = 120.0;

// A label may hold several lines; joining them with spaces keeps a printed message on one line. A
// null label gives an empty string.
std::string TextOf(const Ref<Text>& text) {
    if (!text) return {};
    std::string s = text->text();
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

bool Shown(const Ref<GameObject>& panel) { return panel && panel->activeInHierarchy(); }

// Waits on panels and videos run on this real clock, while the dawdle and the driven seconds are
// counted in game time.
double RealNow() { return Time::realtimeSinceStartup(); }

// The frame's game time, also inside a physics step (where Time::time() is the step's own).
double FrameTime() { return Engine::Current().time().time; }

// Takes pointers because an initializer list cannot hold references. Null and hidden labels are
// left out together with their separator: of A, B and C with B hidden, the result is "A | C".
std::string JoinShown(std::initializer_list<const Ref<Text>*> texts) {
    std::string out;
    for (const Ref<Text>* t : texts) {
        if (!*t || !(*t)->gameObject()->activeInHierarchy()) continue;
        if (!out.empty()) out += " | ";
        out += TextOf(*t);
    }
    return out;
}

}  // namespace

// Bad options are refused before any configuration is loaded, and the listeners are registered
// last, so a refused run leaves nothing subscribed.
std::unique_ptr<CareerRun> CareerRun::Create(const CareerOptions& options, std::ostream& out, std::ostream& error) {
    int first = options.all ? 0 : options.trackId;
    // NaN compares false with 0, so the negative test alone would let it through; an infinite wait
    // would keep Drive from ever reaching the autopilot.
    if (!std::isfinite(options.dawdle) || options.dawdle < 0) {
        error << "--dawdle: the seconds to wait must be a number, not negative\n";
        return nullptr;
    }
    if (options.takeExtension < 0) {
        error << "--take-extension: the number of extensions must not be negative\n";
        return nullptr;
    }
    auto track = Utils::Configs::ConfigLoader::Load<Configs::TrackData>(first);
    if (!track) {
        error << (options.all ? "--career-all: there is no track with id 0 to start the career from\n"
                              : fmt::format("--career: there is no track with id {}\n", first));
        return nullptr;
    }
    // As the career list would: it offers only the open tracks of the career.
    if (!options.all) {
        auto career = Configs::TrackData::Career();
        // Ids are taken as positions in the career list: with 10 tracks the ids 0 to 9 belong to
        // it, and 10 is refused as lying after track 9.
        if (first >= static_cast<int>(career.size())) {
            error << fmt::format("--career {}: track {} \"{}\" is not in the career, which ends after track {}\n",
                                 first, first, track->TrackName, static_cast<int>(career.size()) - 1);
            return nullptr;
        }
        if (track->Available() != 1) {
            error << fmt::format(
                "--career {}: track {} \"{}\" is locked: the career opens it once track {} is finished\n", first, first,
                track->TrackName, first - 1);
            return nullptr;
        }
    }
    if (!Utils::Configs::ConfigLoader::Load<Configs::CityData>(track->CityID)) {
        error << fmt::format("track {} runs in city {}, which has no configuration\n", first, track->CityID);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<CareerRun> run(new CareerRun(options, out));
    // The listeners capture the plain pointer, which stays right when the unique_ptr is handed to
    // the caller, because the object itself does not move.
    CareerRun* r = run.get();
    r->listeners_.Listen(Game::CarSpawner::Inited, [r] { r->OnReady(); });
    r->listeners_.Listen(MissionController::OnTrackStarted, [r] { r->OnStarted(); });
    r->listeners_.Listen(MissionController::OnTrackFinished, [r](bool record) { r->OnEnded(true, record); });
    r->listeners_.Listen(MissionController::OnTrackFailed, [r] { r->OnEnded(false, false); });
    return run;
}

// Indented under the "career:" lines and flushed at once, so the output keeps pace with a long
// run.
void CareerRun::Print(const std::string& line) { out_ << "  " << line << "\n" << std::flush; }

// True only when the click reached this very button. Otherwise lastTapHit_ keeps the path of what
// was hit, for Fail to name, or stays empty when the object is not there or the tap hit nothing.
bool CareerRun::Tap(const std::string& path) {
    TrackUI* ui = TrackUI::Instance.get();
    GameObject* go = ui ? ui->gameObject()->Find(path) : nullptr;
    lastTapHit_.clear();
    if (!go) return false;
    // Where the player's finger lands on the button, so a hidden or covered one takes nothing.
    EventSystem::TapResult r = EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*go)));
    // A click alone is not enough: another button lying on top would also report one, so the
    // clicked button is compared with the wanted one.
    if (r.clicked && r.button == go->GetComponent<Button>()) return true;
    lastTapHit_ = r.hit ? r.hit->Path() : "";
    return false;
}

// Sets both failed_ and Done, so Finished() ends the run while failed() tells it from a normal
// end. Callers whose trouble has nothing to do with a tap clear lastTapHit_ first, or the line
// would blame an old one.
void CareerRun::Fail(const std::string& why) {
    std::string line = "career: " + why;
    if (!lastTapHit_.empty()) line += fmt::format(" (the tap landed on {})", lastTapHit_);
    auto& loader = Game::SceneLoader::_instance;
    if (loader && loader->ageConsentPanel && loader->ageConsentPanel->activeInHierarchy())
        line += "; the age question is still open: answer it with --age-answer yes or no";
    out_ << line << "; stopping\n";
    failed_ = true;
    stage_ = Stage::Done;
}

// The configuration is dereferenced unchecked: the id passed in is the one Create has already
// loaded successfully. The stage then stays at Loading until OnReady.
void CareerRun::Enter(int trackId) {
    // What the career list does when the player taps a track's run button.
    UI::Windows::CareerTrackDetails::StartTrack(*Utils::Configs::ConfigLoader::Load<Configs::TrackData>(trackId));
    stage_ = Stage::Loading;
}

void CareerRun::OnReady() {
    // A city is expected after Enter, or after a result panel's button, when the career may go
    // straight on to its next track. In other stages the event is ignored.
    if (stage_ != Stage::Loading && stage_ != Stage::Leaving) return;
    MissionController* mission = MissionController::Instance.get();
    TrackUI* ui = TrackUI::Instance.get();
    if (!mission || !mission->trackData || !ui || !Shown(ui->StartTrackPanel)) {
        lastTapHit_.clear();
        Fail("the city came up without the track's start panel");
        return;
    }
    TrackRun run;
    run.id = mission->trackData->id;
    run.name = mission->trackData->TrackName;
    // Must come before the Watch call below, which writes the first counter reading into the last
    // entry.
    runs_.push_back(run);
    // Without this, a new track whose counter starts with the text the previous one ended on would
    // lose its first reading.
    lastCounter_.clear();
    lastOffer_.clear();
    rewardTaken_ = false;
    asked_ = 0;
    // A fresh autopilot, so nothing it remembers of the previous track's route carries over.
    autopilot_ = Autopilot();
    Scene* scene = mission->gameObject()->scene();
    out_ << fmt::format("career: track {} \"{}\" in {}\n", run.id, run.name, scene ? scene->name() : "?");
    Watch(false);  // the counter as the route's set-up set it, still hidden under the start panel
    stage_ = Stage::Ready;
    stageSince_ = RealNow();
}

// Takes the starting points that later figures are differences from: game time for the dawdle and
// money for the reward. With 500 at the start and 800 at the end, the reward is 300.
void CareerRun::OnStarted() {
    startedAt_ = Time::time();
    // Pressing start does not set this; BeforeFrame fills it in once the race clock has moved off
    // zero.
    countingSince_.reset();
    splitsShown_ = 0;
    moneyAtStart_ = Game::GameData::CurrentProfile().Money();
    stage_ = Stage::Running;
}

// Fills in the current entry from the mission, the ghost and the profile, then hands over to
// AnswerResult through the Result stage. Without an entry or a mission there is nothing to fill
// in, and the stage stays as it is.
void CareerRun::OnEnded(bool finished, bool newRecord) {
    TrackRun* run = Current();
    MissionController* mission = MissionController::Instance.get();
    if (!run || !mission || !mission->trackData) return;
    // The race can end after the last poll in BeforeFrame, so the final counter reading and splits
    // are fetched here before the result is printed.
    Watch(true);
    WatchSplits();
    run->result = finished ? "finished" : "failed";
    run->time = mission->trackTime;
    // Both ends are frame times, even when the race ends inside a physics step. Counting from 12.0
    // to 57.5 gives 45.5; a race that ended before its clock moved gives 0.
    run->drivenSeconds = countingSince_ ? FrameTime() - *countingSince_ : 0.0;
    // Without a GhostRace object the entry keeps ghost false and its splits empty, and Report
    // prints no ghost line for it.
    if (Game::GhostRace* ghost = Game::GhostRace::Instance.get()) {
        run->ghost = ghost->racing();
        // One split a counter reading, as "checkpoints" lists them: the start, where the run and its
        // ghost set off together, then every gate.
        run->splits.clear();
        if (run->ghost) run->splits.push_back(0.0f);
        run->splits.insert(run->splits.end(), ghost->splits().begin(), ghost->splits().end());
    }
    run->best = mission->trackData->BestTime();
    run->newRecord = newRecord;
    // A first value; AnswerResult measures it again once a doubled reward has had its chance to
    // come.
    run->reward = Game::GameData::CurrentProfile().Money() - moneyAtStart_;
    TrackUI* ui = TrackUI::Instance.get();
    if (ui && finished)
        Print("finish panel: " +
              JoinShown({&ui->finish_trackname_text, &ui->finish_reward_text, &ui->finish_rewardx2_text,
                         &ui->finish_record_text, &ui->finish_current_text, &ui->finish_best_text}) +
              (Shown(ui->DoubleRewardButton) ? " | [double the reward]" : ""));
    else if (ui)
        Print("failure panel: " +
              JoinShown({&ui->fail_trackname_text, &ui->fail_required_text, &ui->fail_reward_text}));
    stage_ = Stage::Result;
    // Both the reading pause and the limit on the doubled reward count from this moment.
    stageSince_ = RealNow();
}

void CareerRun::Watch(bool print) {
    TrackUI* ui = TrackUI::Instance.get();
    TrackRun* run = Current();
    if (!ui || !run || !ui->checkpoints) return;
    std::string counter = ui->checkpoints->text();
    // Called once a frame, so an unchanged text is skipped: readings A, A, B leave the entries A
    // and B. An empty label is ignored and does not replace the last reading.
    if (counter.empty() || counter == lastCounter_) return;
    lastCounter_ = counter;
    run->checkpoints.push_back(counter);
    if (print) Print(fmt::format("checkpoint {}, time left {}", counter, TextOf(ui->timer)));
}

void CareerRun::WatchSplits() {
    Game::GhostRace* ghost = Game::GhostRace::Instance.get();
    if (!ghost) return;
    // splitsShown_ is the index of the next split to print: with three splits and two shown, only
    // the third is printed. OnStarted sets it back to 0 for the next race.
    for (; splitsShown_ < ghost->splits().size(); ++splitsShown_)
        Print(fmt::format("split {}", Game::GhostRace::SplitText(ghost->splits()[splitsShown_])));
}

void CareerRun::Drive() {
    // With a dawdle of 5 and a start at game time 20.0, this fixed input is set on each frame
    // before 25.0, and the autopilot has the car from then on.
    if (Time::time() - startedAt_ < options_.dawdle) {
        VehicleRegistry::SetPlayerInput({0.0f, 1.0f, 0.0f});
        return;
    }
    autopilot_.DriveRace();
}

// Called on each frame of the Result stage, and returns early while there is something to wait
// for. The order matters: the doubled reward is asked for and awaited before the panel is left,
// since the tap that leaves it ends the chance.
void CareerRun::AnswerResult() {
    TrackUI* ui = TrackUI::Instance.get();
    TrackRun* run = Current();
    if (!ui || !run) {
        stage_ = Stage::Done;
        return;
    }
    if (RealNow() - stageSince_ < kReadSeconds) return;
    bool finished = run->result == "finished";
    // rewardTaken_ stops a second request while the first is still pending.
    if (finished && options_.doubleReward && Shown(ui->DoubleRewardButton) && !rewardTaken_) {
        rewardTaken_ = Tap("FinishTrackPopup/DoubleRewardButton");
        if (rewardTaken_) Print("asked for the doubled reward: watching a video");
        return;
    }
    if (rewardTaken_) {
        bool doubled = ui->finish_rewardx2_text && ui->finish_rewardx2_text->gameObject()->activeInHierarchy();
        // The limit runs from the panel's appearance, not from the tap: a panel that came up at
        // 100.0 is given until 220.0.
        if (!doubled && RealNow() - stageSince_ < kVideoSeconds) return;
        Print(doubled ? "doubled reward: " + TextOf(ui->finish_rewardx2_text) : "the doubled reward never came");
        // Lets the next passes go by the waiting block above.
        rewardTaken_ = false;
    }
    // Measured again from the same starting money, so whatever was paid since OnEnded counts too.
    run->reward = Game::GameData::CurrentProfile().Money() - moneyAtStart_;
    // A single track ends here with its result panel still open.
    if (!options_.all) {
        stage_ = Stage::Done;
        return;
    }
    // Both buttons lead to Leaving: there OnReady picks up a following track, or BeforeFrame sees
    // the menu and ends the run.
    if (Tap(finished ? "FinishTrackPopup/Continue" : "FailTrackPopup/Menu")) {
        Print(finished ? "continue" : "back to the menu");
        stage_ = Stage::Leaving;
    } else {
        Fail("the result panel took no tap");
    }
}

// Does at most one stage's work per frame. Some stages are left by events rather than here:
// Loading through OnReady, and Running or TimeUp also through OnEnded.
void CareerRun::BeforeFrame() {
    TrackUI* ui = TrackUI::Instance.get();
    MissionController* mission = MissionController::Instance.get();
    switch (stage_) {
        case Stage::WaitingForMenu:
            if (menu_.Stood()) Enter(options_.all ? 0 : options_.trackId);
            break;
        case Stage::Loading:
            break;
        case Stage::Ready:
            if (ui && RealNow() - stageSince_ >= kReadSeconds) {
                Print("start panel: " +
                      JoinShown({&ui->StartTrackName, &ui->StartRequiredTime, &ui->StartBestTime, &ui->StartReward}));
                // The tap can raise the track's start event before it returns, so OnStarted may
                // already have set Running when the next condition reads stage_.
                if (!Tap("StartTrackPanel/Run")) {
                    Fail("the start button took no tap");
                } else if (stage_ == Stage::Running) {
                    // After the whole tap: the interface shows the money only once the clock runs.
                    Print(fmt::format("pressed start: money {}, checkpoint {}", TextOf(ui->cash), lastCounter_));
                }
            }
            break;
        case Stage::Running:
            // Between frames: the clock's first count shows after the frame that made it.
            if (!countingSince_ && mission && mission->trackTime > 0.0f) countingSince_ = Time::time();
            Watch(true);
            WatchSplits();
            // Looked at after Watch, so a gate counted just before the time ran out is still
            // recorded, and before Drive, so the car gets no new input under the offer.
            if (ui && Shown(ui->AddTimePopup)) {
                Print("time is up");
                // Allows one tap for this time-out; asked_ is not reset here, since it counts over
                // the whole track.
                offerTapped_ = false;
                stage_ = Stage::TimeUp;
                stageSince_ = RealNow();
                break;
            }
            Drive();
            break;
        case Stage::TimeUp: {
            // The mission counting as started again is the sign that the extension came. If the
            // track fails instead, OnEnded moves the stage on to Result.
            if (mission && mission->trackStarted) {
                if (TrackRun* run = Current()) ++run->extensions;
                Print("15 more seconds, time left " + TextOf(ui ? ui->timer : Ref<Text>()));
                stage_ = Stage::Running;
                break;
            }
            std::string offer = ui ? TextOf(ui->AddTimeText) : "";
            // Prints a text when it changes, not on every frame. lastOffer_ lasts for the track,
            // so a second time-out that opens with the same text prints it no second time.
            if (!offer.empty() && offer != lastOffer_) {
                lastOffer_ = offer;
                Print("offer: " + offer);
            }
            TrackRun* run = Current();
            if (offerTapped_) {
                // A video that is not watched to the end gives nothing, and the offer then waits
                // without its countdown: nothing more would happen.
                const auto& requests = AdService::Requests();
                // Starts at the first request made since the tap: with 3 requests before it, the
                // search begins at index 3, so a video closed earlier in the run is not taken for
                // this one.
                for (size_t i = adRequestsBeforeTap_; i < requests.size(); ++i)
                    if (requests[i].kind == "rewarded" && requests[i].detail == "closed") {
                        Fail(
                            "the extension's video was closed before its end, so no 15 more seconds; the offer "
                            "waits without its countdown");
                        return;
                    }
                if (RealNow() - tappedAt_ > kVideoSeconds) {
                    Fail(
                        fmt::format("no extension came within {:.0f} s of the tap; the offer waits without its "
                                    "countdown",
                                    kVideoSeconds));
                    return;
                }
            }
            // asked_ counts landed taps on this track: with two extensions to take, the first two
            // time-outs are answered and a third is left to run out.
            if (ui && run && !offerTapped_ && asked_ < options_.takeExtension &&
                RealNow() - stageSince_ >= kReadSeconds) {
                // Counted before the tap, because the tap itself may add the request; a later
                // count would step over it.
                const size_t before = AdService::Requests().size();
                if (Tap("AddTimePopup/AddTime")) {
                    offerTapped_ = true;  // once per time-out: without a video the countdown goes on
                    tappedAt_ = RealNow();
                    adRequestsBeforeTap_ = before;
                    ++asked_;
                    Print(fmt::format("asked for the extension ({} of {}): watching a video", asked_,
                                      options_.takeExtension));
                }
            }
            break;
        }
        case Stage::Result:
            AnswerResult();
            break;
        case Stage::Leaving:
            // Another track may come up instead of the menu; then OnReady has already moved the
            // stage back to Ready.
            if (MenuWait::InMenu()) {
                out_ << "career: back in the menu\n";
                stage_ = Stage::Done;
            }
            break;
        case Stage::Done:
            break;
    }
}

// Changes nothing in the run, so it also serves one cut short: an entry that never reached OnEnded
// has no result and is listed as "unfinished".
void CareerRun::Report(nlohmann::json& summary, std::ostream& out) const {
    nlohmann::json tracks = nlohmann::json::array();
    for (const TrackRun& r : runs_) {
        tracks.push_back({
            {"id", r.id},
            {"name", r.name},
            {"result", r.result.empty() ? "unfinished" : r.result},
            {"time", r.time},
            {"drivenSeconds", r.drivenSeconds},
            {"extensions", r.extensions},
            {"best", r.best},
            {"newRecord", r.newRecord},
            {"reward", r.reward},
            {"checkpoints", r.checkpoints},
            {"splits", r.splits},
            {"ghost", r.ghost},
        });
    }
    summary["tracks"] = tracks;
    // Printed amounts follow the current culture's digit grouping, while the JSON keeps plain
    // numbers.
    const Culture& culture = Culture::Current();
    out << fmt::format("career: {} run(s)\n", runs_.size());
    for (const TrackRun& r : runs_)
        out << fmt::format("  track {:>2} {:<16} {:<10} time {}  best {}{}  reward {}\n", r.id, r.name,
                           r.result.empty() ? "unfinished" : r.result, TrackUI::SecondsToTime(r.time),
                           TrackUI::SecondsToTime(r.best), r.newRecord ? " (new record)" : "",
                           culture.Format(r.reward, "N0"));
    // A second pass keeps the result lines together as a table, with the ghost lines below it.
    for (const TrackRun& r : runs_) {
        if (!r.ghost) continue;
        std::string splits;
        for (float d : r.splits) {
            splits += ' ';
            splits += Game::GhostRace::SplitText(d);
        }
        out << fmt::format("  track {:>2} against its ghost:{}\n", r.id, splits);
    }
    // The profile's whole balance at this moment, not the sum of the rewards above.
    out << "  money: " << culture.Format(Game::GameData::CurrentProfile().Money(), "N0") << "\n";
}

}  // namespace cd::app
