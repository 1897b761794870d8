#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/static_ref.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/windows/window_type.h"

namespace UI {

// The interface of a career track run: the start panel, the running display (money, checkpoint
// counter, remaining time), the offer of 15 more seconds for a rewarded video when the time runs
// out, the failure and finish panels with the doubled reward, and the pause and exit panels.
class TrackUI : public cd::Component {
public:
    static inline cd::StaticRef<TrackUI> Instance;
    static constexpr int kCountdownSeconds = 5;

    ~TrackUI() override;

    // Race and career times: "mm:ss.ff" with the current culture's decimal sign; exactly 0 is
    // always "00:00,00". Minutes come from the truncated time, seconds are rounded, so 59.999
    // gives "00:60.00".
    static std::string SecondsToTime(float totalseconds);

    // Scene-configured panels and texts.
    cd::Ref<cd::GameObject> stats;
    cd::Ref<cd::Text> cash, checkpoints, timer;
    cd::Ref<cd::GameObject> StartTrackPanel;
    cd::Ref<cd::Text> StartTrackName, StartRequiredTime, StartBestTime, StartReward;
    cd::Ref<cd::GameObject> FailTrackPopup;
    cd::Ref<cd::Text> fail_trackname_text, fail_required_text, fail_reward_text;
    cd::Ref<cd::GameObject> FinishTrackPopup;
    cd::Ref<cd::Text> finish_trackname_text, finish_reward_text, finish_rewardx2_text;
    cd::Ref<cd::GameObject> NewRecord;
    cd::Ref<cd::Text> finish_record_text;
    cd::Ref<cd::GameObject> NoRecord;
    cd::Ref<cd::Text> finish_current_text, finish_best_text;
    cd::Ref<cd::GameObject> DoubleRewardButton;
    cd::Ref<cd::GameObject> AddTimePopup;
    cd::Ref<cd::Text> AddTimeText;
    cd::Ref<cd::GameObject> pausePanel, exitIcons, exitPanel;
    std::vector<cd::Ref<cd::Button>> exitButtons;
    std::vector<UI::Windows::WindowType> windowTypes;  // the menu window of each exit button
    cd::Ref<cd::Image> exitImage;

    cd::RoutineHandle countdownRoutine;

    // Called by the track run controller.
    void UpdateTimer(float seconds);
    void UpdateCheckpoints(const std::string& text);
    void ShowStartTrackPanel(const std::string& trackName, float requiredTime, float bestTime, int reward);
    void ShowAddTimePopup();
    void ShowFailPopup(const std::string& trackName, float requiredTime, int reward);
    void ShowFinishPopup(const std::string& trackName, float currentTime, float bestTime, int reward, bool new_record);

    // Bound to buttons in the interface template ("TrackUI.RunTrack", ...).
    void RunTrack();
    void AddTimeButton();
    void DoubleReward();
    void Continue();
    void Retry();
    void OnMenuClicked();
    void Pause();
    void UnPause();
    void Back();
    void Exit(cd::Button* sender);

    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("stats", stats);
        v("cash", cash);
        v("checkpoints", checkpoints);
        v("timer", timer);
        v("StartTrackPanel", StartTrackPanel);
        v("StartTrackName", StartTrackName);
        v("StartRequiredTime", StartRequiredTime);
        v("StartBestTime", StartBestTime);
        v("StartReward", StartReward);
        v("FailTrackPopup", FailTrackPopup);
        v("fail_trackname_text", fail_trackname_text);
        v("fail_required_text", fail_required_text);
        v("fail_reward_text", fail_reward_text);
        v("FinishTrackPopup", FinishTrackPopup);
        v("finish_trackname_text", finish_trackname_text);
        v("finish_reward_text", finish_reward_text);
        v("finish_rewardx2_text", finish_rewardx2_text);
        v("NewRecord", NewRecord);
        v("finish_record_text", finish_record_text);
        v("NoRecord", NoRecord);
        v("finish_current_text", finish_current_text);
        v("finish_best_text", finish_best_text);
        v("DoubleRewardButton", DoubleRewardButton);
        v("AddTimePopup", AddTimePopup);
        v("AddTimeText", AddTimeText);
        v("pausePanel", pausePanel);
        v("exitIcons", exitIcons);
        v("exitPanel", exitPanel);
        v("exitButtons", exitButtons);
        v("windowTypes", windowTypes);
        v("exitImage", exitImage);
    }

private:
    cd::Routine Countdown();
    void StartCountdown();
    void ExtensionGranted();
    void DoubleRewardGranted();
    void RefreshCash();
    void SendTrackEvent(const char* what) const;
    // What retry and the menu button do before they load a scene.
    void Leave(const char* event);

    int countdown_ = 0;
    bool offerOpen_ = false;      // the extension offer is up and not yet answered
    bool rewardDoubled_ = false;  // a finish pays its doubled reward once
};

}  // namespace UI
