#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "app/menu_wait.h"
#include "app/unowned_listeners.h"
#include "platform/core/event.h"

namespace cd::app {

struct CareerOptions {
    int trackId = -1;           // --career ID
    bool all = false;           // --career-all: from track 0 on through every finish panel's continue
    double dawdle = 0.0;        // game seconds the autopilot waits after start before it drives
    int takeExtension = 0;      // extensions to take through a rewarded video
    bool doubleReward = false;  // take the doubled reward on each finish panel
};

// `citydrive run --career ID | --career-all`: once the menu is up, starts the track as the career
// list would, presses start, lets the autopilot drive the route gate by gate, answers the race's
// offers as told, and prints what the player would have seen on the way.
class CareerRun {
public:
    // Null (and a message on `error`) for a track id that no track has, or bad options.
    static std::unique_ptr<CareerRun> Create(const CareerOptions& options, std::ostream& out, std::ostream& error);

    // Call before every frame.
    void BeforeFrame();
    // Nothing more to do: the last result was shown (and, in a whole career, the menu is back).
    bool Finished() const { return stage_ == Stage::Done; }
    // It stopped because the race did not come up or took no tap: the command fails.
    bool failed() const { return failed_; }

    // Adds "tracks" to the summary and prints one line per run.
    void Report(nlohmann::json& summary, std::ostream& out) const;

private:
    enum class Stage { WaitingForMenu, Loading, Ready, Running, TimeUp, Result, Leaving, Done };

    struct TrackRun {
        int id = 0;
        std::string name;
        std::string result;  // "finished" or "failed"; empty while it runs
        float time = 0.0f;
        double drivenSeconds = 0.0;
        int extensions = 0;
        float best = 0.0f;
        bool newRecord = false;
        int reward = 0;
        std::vector<std::string> checkpoints;
        std::vector<float> splits;  // with each counter reading against the ghost (0 at the start), negative when ahead
        bool ghost = false;         // a ghost was raced
    };

    CareerRun(const CareerOptions& options, std::ostream& out) : options_(options), out_(out) {}
    void Enter(int trackId);
    void OnReady();
    void OnStarted();
    void OnEnded(bool finished, bool newRecord);
    // Records the checkpoint counter when it changed, and prints it with the time left.
    void Watch(bool print);
    // Prints the splits the race interface has shown since the last call.
    void WatchSplits();
    void Drive();
    void AnswerResult();
    void Print(const std::string& line);
    TrackRun* Current() { return runs_.empty() ? nullptr : &runs_.back(); }
    // Taps the race interface's button at the path as a player would; false when it took nothing.
    bool Tap(const std::string& path);
    // Stops the run as failed, saying why on one line.
    void Fail(const std::string& why);

    CareerOptions options_;
    std::ostream& out_;
    Stage stage_ = Stage::WaitingForMenu;
    MenuWait menu_;
    double stageSince_ = 0.0;  // real time the current stage began
    double startedAt_ = 0.0;   // game time the start was pressed
    // The game time of the first frame in which the race clock counted: what the clock counts
    // is the game time from there.
    std::optional<double> countingSince_;
    size_t splitsShown_ = 0;
    int moneyAtStart_ = 0;
    std::string lastCounter_, lastOffer_;
    bool rewardTaken_ = false;  // the doubled reward was asked for and has not come yet
    bool offerTapped_ = false;
    double tappedAt_ = 0.0;           // real time of the extension tap
    size_t adRequestsBeforeTap_ = 0;  // to find the video the tap asked for
    bool failed_ = false;
    std::string lastTapHit_;  // what the last tap that missed its button landed on
    int asked_ = 0;           // extensions asked for on this track
    Autopilot autopilot_;
    std::vector<TrackRun> runs_;
    UnownedListeners listeners_;
};

}  // namespace cd::app
