/*
 * Drives whole races through the engine and checks what they leave behind: panels, clock, money,
 * stored results, sound and the next scene. A test prepares routes and settings, calls Enter(),
 * taps the start button, then takes the car through gates with Pass() or lets frames go by with
 * RunSeconds(). Time moves in frames of 1/16 s, a fraction that a float holds exactly, so clock
 * values can be compared for equality. The scene's objects are replaced when a scene loads, while
 * the profile and the preferences carry over, so tests that enter more than once set or clear the
 * stored values they depend on.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "configs/track_data.h"
#include "platform/audio/audio_listener.h"
#include "platform/io/preferences.h"
#include "platform/io/preferences_store.h"
#include "platform/vehicle/vehicle_registry.h"
#include "race/check_point_trigger.h"
#include "race_fixture.h"
#include "support/test_support.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

using TrackRunTest = RaceTest;

// Completion and best time can be set through this const pointer because they are kept in
// Preferences, under keys such as track_2_complete. A test can therefore store a result before
// Enter() and read what the race wrote through a fresh Track(2) afterwards.
std::shared_ptr<const Configs::TrackData> Track(int id) {
    return Utils::Configs::ConfigLoader::Load<Configs::TrackData>(id);
}

// Adds a way to finish the fixture's track at a chosen clock time. The scene must already be
// entered, with the start panel still waiting for its button.
class FinishTest : public TrackRunTest {
public:
    // Presses start, drives through the first two gates and then the last one, so that the clock
    // stands at `seconds` (a multiple of a frame) when the run finishes.
    void FinishIn(double seconds) {
        // A failed ASSERT in here returns only from this helper, not from the calling test, which
        // goes on to its own checks with the failure already recorded.
        ASSERT_TRUE(Tap("StartTrackPanel/Run"));
        Pass(1);
        Pass(2);
        // The two passes above have each used one frame of the clock, so they come off the count:
        // 42.5 s is 680 frames, of which 678 are run here. The frame of Pass(3) adds nothing,
        // because the finish is taken before the clock moves on in it. Times shorter than two
        // frames would make the count negative.
        engine.RunFrames(static_cast<int64_t>(seconds * kFramesPerSecond) - 2);
        // A clock that has reached the track's 60 s limit is stopped by now, so the requested time
        // has to lie below the limit.
        ASSERT_TRUE(Mission()->trackStarted);
        Pass(3);
    }
};

TEST_F(FinishTest, ASetUpTrackShowsItsStartPanelWithTheCarOnTheFirstPoint) {
    Enter();
    EXPECT_EQ(car->transform()->position(), glm::vec3(0, 0, 0)) << "put on the route's first point";
    EXPECT_TRUE(Shown(Ui()->StartTrackPanel));
    EXPECT_FALSE(Shown(Ui()->stats));
    EXPECT_EQ(TextOf(Ui()->StartTrackName), "Market Dash");
    EXPECT_EQ(TextOf(Ui()->StartRequiredTime), "Time limit: 01:00.00");
    // A best time of 0 stands for a track never run, and zero is written with a comma in every
    // culture, unlike the time limit just above it.
    EXPECT_EQ(TextOf(Ui()->StartBestTime), "Best time: 00:00,00");
    EXPECT_EQ(TextOf(Ui()->StartReward), "500");
    // The start counts as the first of the route's four points, so the counter opens at 1 with
    // three gates still to come.
    EXPECT_EQ(TextOf(Ui()->checkpoints), "1/4");
    EXPECT_FALSE(Mission()->trackStarted) << "the clock waits for the start button";

    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    EXPECT_FALSE(Shown(Ui()->StartTrackPanel));
    EXPECT_TRUE(Shown(Ui()->stats));
    EXPECT_EQ(TextOf(Ui()->cash), "100");
    engine.Step();
    // One frame has gone from the limit: 60 - 1/16 = 59.9375, which rounds to 59.94.
    EXPECT_EQ(TextOf(Ui()->timer), "00:59.94");
}

TEST_F(FinishTest, ThePanelsSpeakThePlayersLanguage) {
    // Language and culture are two settings: the first chooses the words, the second the decimal
    // comma and the digit grouping. Both have to be set before Enter(), since the start panel's
    // texts are already written when it returns.
    Localization::Localizator::SetLanguage(SystemLanguage::Russian);
    Culture::SetCurrent(Culture::Russian());
    // An earlier finish at 75.5 s gives the start panel a best time to show, and the 42.5 s driven
    // below beats it, so the finish panel announces a record.
    Track(2)->SetComplete(1);
    Track(2)->SetBestTime(75.5f);
    Enter();
    EXPECT_EQ(TextOf(Ui()->StartRequiredTime), "Лимит времени: 01:00,00");
    EXPECT_EQ(TextOf(Ui()->StartBestTime), "Лучшее время: 01:15,50");
    FinishIn(42.5);
    EXPECT_EQ(TextOf(Ui()->finish_record_text), "Новый рекорд: 00:42,50");
    // Twice the reward of 500. Russian groups thousands with a no-break space, and an ordinary
    // space in the expected text would not match it.
    EXPECT_EQ(TextOf(Ui()->finish_rewardx2_text), "1\u00a0000");
}

TEST_F(FinishTest, AFinishRecordsCompletionAndBestTimeAndPaysOnce) {
    struct Case {
        const char* what;
        bool finishedBefore;
        float storedBest;
        double time;
        bool newRecord;
        float best;
    };
    // Each row stores a previous result, drives one run and compares what is stored and shown. A
    // stored 0 is no best time yet, so the first finish is a record, while repeating 42.5 s
    // exactly is not: the old time has to be beaten.
    for (const Case& c : {
             Case{"first finish", false, 0.0f, 42.5, true, 42.5f},
             Case{"equal time", true, 42.5f, 42.5, false, 42.5f},
             Case{"faster", true, 42.5f, 40.0, true, 40.0f},
             Case{"slower", true, 42.5f, 50.0, false, 42.5f},
         }) {
        SCOPED_TRACE(c.what);
        auto track = Track(2);
        track->SetComplete(c.finishedBefore ? 1 : 0);
        track->SetBestTime(c.storedBest);
        // The profile outlives Enter(), so without this reset the second case would start at 600
        // and end at 1100.
        Profile().SetMoney(100);
        Enter();
        int finished = 0;
        Game::MissionController::OnTrackFinished.SubscribeUnowned([&](bool) { ++finished; });
        FinishIn(c.time);

        EXPECT_EQ(finished, 1);
        EXPECT_EQ(Mission()->trackTime, static_cast<float>(c.time));
        EXPECT_EQ(track->Complete(), 1);
        EXPECT_EQ(track->BestTime(), c.best);
        EXPECT_EQ(Profile().Money(), 600) << "the reward, once";
        EXPECT_FALSE(VehicleRegistry::ActivePlayerVehicle()->canControl());
        EXPECT_TRUE(Shown(Ui()->FinishTrackPopup));
        EXPECT_EQ(TextOf(Ui()->finish_reward_text), "500");
        EXPECT_EQ(TextOf(Ui()->finish_rewardx2_text), "1,000");
        EXPECT_EQ(TextOf(Ui()->cash), "600");
        EXPECT_EQ(Shown(Ui()->NewRecord), c.newRecord);
        EXPECT_EQ(Shown(Ui()->NoRecord), !c.newRecord);
        std::string time = UI::TrackUI::SecondsToTime(static_cast<float>(c.time));
        if (c.newRecord) {
            EXPECT_EQ(TextOf(Ui()->finish_record_text), "New record: " + time);
        } else {
            EXPECT_EQ(TextOf(Ui()->finish_current_text), "Your time: " + time);
            EXPECT_EQ(TextOf(Ui()->finish_best_text), "Best time: " + UI::TrackUI::SecondsToTime(c.best));
        }
        EXPECT_EQ(Time::timeScale(), 1.0f) << "the game runs on behind the finish panel";
        // The handler holds this round's `finished` by reference, so it has to be gone before the
        // next round's finish raises the event again.
        Game::MissionController::OnTrackFinished.Clear();
    }
}

TEST_F(FinishTest, TheRunEndsThroughTheCarEvenLongAfterTheSpawnerIsGone) {
    Enter();
    // The clock waits for the start button, so these four seconds give the spawner time to go
    // without using up any of the run.
    RunSeconds(4);
    ASSERT_FALSE(Game::CarSpawner::Instance) << "the spawner removed itself";
    FinishIn(10);
    EXPECT_EQ(Track(2)->Complete(), 1);
    EXPECT_EQ(Profile().Money(), 600);
    EXPECT_TRUE(Shown(Ui()->FinishTrackPopup));
    EXPECT_FALSE(car->GetComponent<VehicleCar>()->canControl());
}

TEST_F(FinishTest, AGameKilledRightAfterTheFinishKeepsMoneyCompletionAndBestTimeOnDisk) {
    // The game, on a store in a file, killed as soon as the finish's save is on disk: once when
    // the finish comes in a frame's physics (its save goes out at the end of that frame), once
    // when it comes between frames (its save goes out at once, before anything after it).
    for (bool inFrame : {true, false}) {
        SCOPED_TRACE(inFrame ? "in a frame" : "between frames");
        TempDir dir;
        const auto file = dir / "prefs.json";
        // The child works on its own copy of the process, so the scene it enters and the store it
        // switches to leave the parent untouched, and the second round starts from the same state
        // as the first.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Preferences::Use(std::make_shared<PreferencesStore>(file));
            // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to write.
            // Waiting first covers only the writes already handed to the store; whatever the
            // finish had not saved by then is lost, and the parent's checks on the file fail.
            auto killAfterWrites = [] {
                Preferences::WaitForWrites();
                raise(SIGKILL);
            };
            Enter();
            if (inFrame) {
                FinishIn(20);
                killAfterWrites();
            }
            // This handler runs inside the finish itself, so the results must have been handed to
            // the store before the event is raised.
            Game::MissionController::OnTrackFinished.SubscribeUnowned([&](bool) { killAfterWrites(); });
            ASSERT_TRUE(Tap("StartTrackPanel/Run"));
            Pass(1);
            Pass(2);
            // Calling the last gate's trigger directly, outside engine.Step(), is what places this
            // finish between frames.
            auto* gate =
                Route()->CurrCheckPointTransform()->gameObject()->GetComponentInChildren<Game::CheckPointTrigger>();
            gate->OnTriggerEnter(*car->GetComponent<BoxCollider>());
            _exit(3);  // never reached: the finish kills it
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An ordinary exit, such as the _exit(3) above, is rejected here, so the file is judged
        // only after a real kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        // A second store opened on the same file sees only what reached the disk, not the child's
        // memory. The best time is merely checked to be above 0, because the two rounds finish at
        // different times: 20 s in one, right after two gates in the other.
        PreferencesStore disk(file);
        EXPECT_EQ(disk.GetInt("track_2_complete", 0), 1);
        EXPECT_GT(disk.GetFloat("track_2_best_time", 0), 0.0f);
        EXPECT_THAT(disk.GetString("Profile"), ::testing::HasSubstr(R"("money":600)"));
    }
}

TEST_F(FinishTest, GatesDoNotCountBeforeTheClockStarts) {
    Enter();
    Pass(1);
    Pass(2);
    Pass(3);
    EXPECT_EQ(TextOf(Ui()->checkpoints), "1/4");
    // Point 0 is the start, so index 1 is the first gate. It stays the expected one however many
    // gates the car crosses while the clock waits.
    EXPECT_EQ(Route()->currCheckpoint, 1);
    EXPECT_EQ(Track(2)->Complete(), 0);
    EXPECT_EQ(Profile().Money(), 100);

    // Back to the start and round properly: the first gate is still waiting.
    car->GetComponent<Rigidbody>()->SetPosition({0, 0, 0});
    // This frame comes before the start button, so it costs no clock time and the best time below
    // is still exactly 20 s.
    engine.Step();
    FinishIn(20);
    EXPECT_EQ(Track(2)->BestTime(), 20.0f);
}

TEST_F(FinishTest, TwoCollidersOfTheCarInOneGateInOneStepCountItOnce) {
    Enter();
    // The bumper gives the car a second collider ahead of its centre, so both can enter one gate.
    // A gate counted twice would repeat or add a number in `passed`, and a last gate counted twice
    // would pay the reward again.
    GameObject* bumper = GameObject::Create("Bumper", car);
    bumper->transform()->SetLocalPosition({0, 0.5f, 2.5f});
    bumper->AddComponent<BoxCollider>()->SetSize({1.5f, 0.5f, 0.5f});
    std::vector<int> passed;
    Game::MissionController::OnCheckPointPassed.SubscribeUnowned([&](int i) { passed.push_back(i); });

    FinishIn(30);
    EXPECT_EQ(passed, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Profile().Money(), 600) << "paid once";
    EXPECT_EQ(TextOf(Ui()->checkpoints), "4/4");
}

TEST_F(FinishTest, AGateTakesBothEntriesOfOneCarAsOnePass) {
    // The two entries as a physics layer that reports each of the car's colliders delivers them,
    // to the last gate while its object waits for the end of the frame to go.
    Enter();
    GameObject* bumper = GameObject::Create("Bumper", car);
    auto* second = bumper->AddComponent<BoxCollider>();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    for (int point : {1, 2, 3}) {
        auto* gate =
            Route()->CurrCheckPointTransform()->gameObject()->GetComponentInChildren<Game::CheckPointTrigger>();
        ASSERT_NE(gate, nullptr);
        gate->OnTriggerEnter(*car->GetComponent<BoxCollider>());
        gate->OnTriggerEnter(*second);
        // Both entries have arrived with no frame between them. The index goes to 2, then 3, and
        // stays at 3 because that is the last of points 0 to 3. Had the second entry counted as
        // well, the first round would already read 3.
        EXPECT_EQ(Route()->currCheckpoint, std::min(point + 1, 3));
        engine.Step();
    }
    EXPECT_EQ(Profile().Money(), 600) << "paid once";
}

TEST_F(TrackRunTest, PausingStopsTheClock) {
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    RunSeconds(2);
    ASSERT_TRUE(Tap("Stats/PauseButton"));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(Shown(Ui()->pausePanel));
    EXPECT_TRUE(Shown(Ui()->exitPanel));
    EXPECT_FALSE(Shown(Ui()->exitIcons));
    EXPECT_TRUE(AudioListener::pause());
    std::string shown = TextOf(Ui()->timer);
    RunSeconds(10);
    // Frames go on at a time scale of 0, so ten seconds' worth of them have run here without
    // adding anything to the two seconds driven.
    EXPECT_EQ(Mission()->trackTime, 2.0f);
    EXPECT_EQ(TextOf(Ui()->timer), shown);

    // An exit destination is chosen on the panel; back goes on with the run.
    ASSERT_TRUE(Tap("PausePanel/ExitPanel/ToGarage"));
    EXPECT_EQ(Ui()->exitImage->sprite(), "nav_garage");
    // The choice is only noted for later. It does not leave the city, which is why Back can still
    // resume the same run.
    EXPECT_EQ(Game::GameData::NextWindow(), UI::Windows::WindowType::Garage);
    ASSERT_TRUE(Tap("PausePanel/ExitPanel/Back"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(Shown(Ui()->pausePanel));
    EXPECT_FALSE(AudioListener::pause());
    RunSeconds(1);
    EXPECT_EQ(Mission()->trackTime, 3.0f);
}

TEST_F(TrackRunTest, ExtensionsLowerTheRecordedTimeByFifteenSecondsEach) {
    Ads();
    // Each extension puts the clock back from 60 to 45 s, and the record takes the clock, not the
    // time really driven. With one extension 70 s of driving is recorded as 55, and with two 85 s
    // is recorded as 55 too.
    for (int extensions : {1, 2}) {
        SCOPED_TRACE(extensions);
        Enter();
        ASSERT_TRUE(Tap("StartTrackPanel/Run"));
        Pass(1);
        Pass(2);
        for (int i = 0; i < extensions; ++i) {
            // The first stretch is shorter by the two frames that the gates used. After an
            // extension the clock stands at 45, so exactly 15 s bring it back to the limit.
            RunSeconds(i == 0 ? 60 - 2 * kFrame : 15);
            ASSERT_FALSE(Mission()->trackStarted) << "the time is up";
            EXPECT_EQ(Mission()->trackTime, 60.0f);
            EXPECT_EQ(Time::timeScale(), 0.0f);
            EXPECT_EQ(TextOf(Ui()->timer), "00:00,00");
            ASSERT_TRUE(Tap("AddTimePopup/AddTime"));
            // The video plays while the game stands frozen.
            ASSERT_TRUE(engine.RunUntil([] { return Mission()->trackStarted; }, 100));
            EXPECT_EQ(Mission()->trackTime, 45.0f);
            EXPECT_EQ(TextOf(Ui()->timer), "00:15.00");
            EXPECT_EQ(Time::timeScale(), 1.0f);
        }
        RunSeconds(10);
        Pass(3);
        EXPECT_EQ(Mission()->trackTime, 60.0f - 15.0f + 10.0f);
        EXPECT_EQ(Track(2)->BestTime(), 55.0f);
        // Only the completion is cleared; the best time of 55 s stays stored for the second round,
        // which ends on the same 55.
        Preferences::DeleteKey("track_2_complete");
    }
}

TEST_F(TrackRunTest, LeftAloneTheOfferCountsDownFiveRealSecondsWhileFrozenAndTheRunFails) {
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    RunSeconds(60);
    ASSERT_TRUE(Shown(Ui()->AddTimePopup));
    EXPECT_TRUE(AudioListener::pause());
    int failed = 0;
    Game::MissionController::OnTrackFailed.SubscribeUnowned([&] { ++failed; });

    // What the offer shows, frame by frame, until it closes.
    std::vector<std::pair<std::string, int>> shown;
    int frames = 0;
    // The offer should close by itself after 80 frames. The cap of 160 ends the loop if it never
    // does.
    while (Shown(Ui()->AddTimePopup) && frames < 10 * kFramesPerSecond) {
        std::string text = TextOf(Ui()->AddTimeText);
        // Neighbouring frames with the same text are folded into one entry with a frame count, so
        // the comparison below checks the order of the numbers and how long each one stood.
        if (shown.empty() || shown.back().first != text) shown.push_back({text, 0});
        ++shown.back().second;
        EXPECT_EQ(failed, 0);
        engine.Step();
        ++frames;
    }
    std::vector<std::pair<std::string, int>> expected;
    for (int n = 5; n >= 1; --n) expected.push_back({"+15 seconds for a video?\n" + std::to_string(n), 16});
    EXPECT_EQ(shown, expected) << "5, 4, 3, 2, 1, a second each of real time";
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Shown(Ui()->FailTrackPopup));
    EXPECT_EQ(TextOf(Ui()->fail_trackname_text), "Market Dash");
    EXPECT_EQ(TextOf(Ui()->fail_required_text), "Time limit: 01:00.00");
    EXPECT_EQ(TextOf(Ui()->fail_reward_text), "500");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_FALSE(car->GetComponent<VehicleCar>()->canControl());
    EXPECT_FALSE(Route()->CurrCheckPointTransform()->gameObject()->activeSelf()) << "the gate in view is hidden";
    EXPECT_EQ(Track(2)->Complete(), 0);
    // The key itself must be absent: a failed run may not store a time at all, not even 0.
    EXPECT_FALSE(Preferences::HasKey("track_2_best_time"));
    EXPECT_EQ(Profile().Money(), 100);
}

TEST_F(TrackRunTest, TheExtensionButtonStopsTheCountdownAndACompletedVideoGivesFifteenSeconds) {
    Ads();
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    RunSeconds(60);
    RunSeconds(2);
    // After two seconds the numbers 5 and 4 have each had their 16 frames, and 3 has just come up.
    ASSERT_EQ(TextOf(Ui()->AddTimeText), "+15 seconds for a video?\n3");
    ASSERT_TRUE(Tap("AddTimePopup/AddTime"));
    EXPECT_EQ(Events("Track 2: AddTimeButton"), 1);
    RunSeconds(1.5);
    EXPECT_EQ(TextOf(Ui()->AddTimeText), "+15 seconds for a video?\n3") << "stopped at the number shown";
    EXPECT_EQ(Time::timeScale(), 0.0f);
    ASSERT_TRUE(engine.RunUntil([] { return Mission()->trackStarted; }, kFramesPerSecond)) << "the video ended";
    EXPECT_FALSE(Shown(Ui()->AddTimePopup));
    EXPECT_EQ(Mission()->trackTime, 45.0f);
    EXPECT_EQ(TextOf(Ui()->timer), "00:15.00");
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
    // Ten seconds outlast the three that were left on the countdown but not the 15 s left on the
    // clock, so a failure panel here could only come from a countdown that was still running.
    RunSeconds(10);
    EXPECT_FALSE(Shown(Ui()->FailTrackPopup)) << "the countdown stayed stopped";
}

TEST_F(TrackRunTest, WithoutAVideoTheCountdownGoesOnSoTheRunFailsInsteadOfFreezing) {
    AdServiceSettings none;
    // The network stays reachable, so the offer still appears, but no rewarded video is ready when
    // its button is pressed.
    none.startSeconds = 0;
    none.rewardedReady = false;
    AdService::Configure(none);
    Ads();
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    RunSeconds(60);
    RunSeconds(2);
    ASSERT_TRUE(Tap("AddTimePopup/AddTime"));
    RunSeconds(0.5);
    ASSERT_TRUE(Tap("AddTimePopup/AddTime")) << "the offer stays and can be pressed again";
    EXPECT_EQ(Events("Track 2: AddTimeButton"), 2);
    // The countdown stood at 3 before the first press, so going on from there it runs out well
    // within five seconds.
    RunSeconds(5);
    EXPECT_FALSE(Shown(Ui()->AddTimePopup));
    EXPECT_TRUE(Shown(Ui()->FailTrackPopup));
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TrackRunTest, WithoutNetworkTheRunFailsAtOnceAndNoDoubledRewardIsOffered) {
    Device::SetReachability(NetworkReachability::NotReachable);
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    RunSeconds(60);
    EXPECT_FALSE(Shown(Ui()->AddTimePopup));
    EXPECT_TRUE(Shown(Ui()->FailTrackPopup));

    // The run above has failed and will not bring up the finish panel, so the panel is opened
    // directly to check its button without a network.
    Ui()->ShowFinishPopup("Market Dash", 40, 0, 500, true);
    EXPECT_FALSE(Shown(Ui()->DoubleRewardButton));
}

TEST_F(TrackRunTest, TheDoubledRewardPaysTheRewardOnceMore) {
    Ads();
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    Pass(1);
    Pass(2);
    Pass(3);
    ASSERT_TRUE(Shown(Ui()->DoubleRewardButton));
    ASSERT_TRUE(Tap("FinishTrackPopup/DoubleRewardButton"));
    // No frame passes between the two taps, so the first video is still under way. The finish
    // brought the money from 100 to 600, and one more reward makes 1100; two would make 1600.
    ASSERT_TRUE(Tap("FinishTrackPopup/DoubleRewardButton")) << "a second video in flight";
    RunSeconds(3);
    EXPECT_EQ(Profile().Money(), 1100) << "the reward twice in all";
    EXPECT_EQ(Events("Track 2: DoubleReward"), 1);
    EXPECT_FALSE(Shown(Ui()->DoubleRewardButton));
    EXPECT_FALSE(Ui()->finish_reward_text->gameObject()->activeInHierarchy());
    EXPECT_TRUE(Ui()->finish_rewardx2_text->gameObject()->activeInHierarchy());
    EXPECT_EQ(TextOf(Ui()->cash), "1,100");

    // The amounts are written for the player's culture.
    Ui()->ShowFinishPopup("Market Dash", 40, 0, 1500, true);
    EXPECT_EQ(TextOf(Ui()->finish_reward_text), "1,500");
    EXPECT_EQ(TextOf(Ui()->finish_rewardx2_text), "3,000");
}

TEST_F(TrackRunTest, ContinueRunsTheNextTrackInItsCityAndTheLastOneGoesBackToTheMenu) {
    // A route is given by its points, whether it is a track, and the track's id. Tracks 5 and 11
    // both get one, because each is entered below.
    routes = {{{{0, 0, 0}, {0, 0, 20}}, true, 5}, {{{0, 0, 0}, {0, 0, 20}}, true, 11}};
    Enter(5);
    Mission()->NextTrack();
    EXPECT_TRUE(Profile().IsStartTrack());
    // The next track travels in the profile, which survives the scene change, and the mission in
    // the new city picks it up from there.
    EXPECT_EQ(Profile().StartTrackId(), 6);
    auto activeIs = [](const char* name) { return [name] { return SceneManager::GetActiveScene()->name() == name; }; };
    EXPECT_TRUE(engine.RunUntil(activeIs("City_1"), 100)) << "track 6 runs in city 1";
    engine.Step();
    ASSERT_TRUE(Mission() && Mission()->trackData);
    EXPECT_EQ(Mission()->trackData->id, 6);

    Enter(11);
    Mission()->NextTrack();
    EXPECT_EQ(Events("Track 11: Exit"), 1) << "left as the menu button does";
    EXPECT_TRUE(AudioListener::pause());
    EXPECT_TRUE(engine.RunUntil(activeIs("1_Menu"), 100));
    engine.Step();
    EXPECT_FALSE(AudioListener::pause()) << "the menu has its sound";
}

TEST_F(TrackRunTest, RetryRunsTheTrackAgainWithItsSound) {
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    Pass(1);
    ASSERT_TRUE(Tap("Stats/PauseButton"));
    UI::TrackUI* before = Ui();
    Ui()->Retry();
    EXPECT_EQ(Events("Track 2: Retry"), 1);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Time runs again at once, but the sound stays off until the new scene is up.
    EXPECT_TRUE(AudioListener::pause());
    // Waiting for just any track UI could stop at the old one while the scene is still loading, so
    // the wait is for a different object.
    ASSERT_TRUE(engine.RunUntil([&] { return Ui() && Ui() != before; }, 100)) << "the scene came again";
    engine.Step();
    EXPECT_TRUE(Shown(Ui()->StartTrackPanel));
    EXPECT_EQ(TextOf(Ui()->checkpoints), "1/4");
    EXPECT_FALSE(AudioListener::pause());
}

TEST_F(TrackRunTest, ATrackWithoutARouteInTheSceneFallsBackToFreeRide) {
    // The scene has a race for track 4 and a free-ride loop, but nothing for track 2, which is
    // entered below.
    routes = {{{{0, 0, 0}, {0, 0, 20}}, true, 4}, {{{5, 0, 0}, {5, 0, 20}, {5, 0, 40}}, false, 0}};
    LogCapture log;
    Enter(2);
    // The lambda after the check is evaluated only when the check fails, and then prints the
    // captured log lines.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "track 2 (Market Dash) has no route in scene 'RaceCity'")) << [&] {
        std::string all;
        for (auto& l : log.Lines()) all += l.text + "\n";
        return all;
    }();
    EXPECT_FALSE(Mission()->trackData);
    ASSERT_TRUE(Route());
    EXPECT_FALSE(Route()->IsTrack) << "the free-ride loop runs";
    engine.Step();
    Scene* scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene->Find("TrackUI"), nullptr);
    EXPECT_NE(scene->Find("GameUI"), nullptr);
}

// A track route without a start and a gate cannot be raced: it neither finishes in its own
// set-up (paying and storing a best time of 0) nor shows a start panel; the city runs free ride.
TEST_F(TrackRunTest, ATrackRouteWithoutAStartAndAGateIsNotRunAndTheCityRunsFreeRide) {
    struct Case {
        const char* what;
        std::vector<glm::vec3> points;
    };
    // A single point is a start with no gate to reach, and an empty list does not even have a
    // place to put the car.
    const Case cases[] = {{"only the start", {{0, 0, 0}}}, {"no points", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        routes = {{c.points, true, 2}, {{{5, 0, 0}, {5, 0, 20}, {5, 0, 40}}, false, 0}};
        Profile().SetIsStartTrack(false);
        // The profile carries over between the cases, so the money is compared with what it was
        // just before this entry.
        const int money = Profile().Money();
        LogCapture log;
        Enter(2);
        engine.Step();
        EXPECT_TRUE(log.Contains(LogLevel::Error, "track 2 (Market Dash) has a route that cannot run"));
        EXPECT_EQ(Profile().Money(), money) << "nothing paid";
        EXPECT_EQ(Track(2)->Complete(), 0);
        EXPECT_FALSE(Preferences::HasKey(Configs::TrackData::BestTimeKey(2))) << "no best time stored";
        EXPECT_FALSE(Mission()->trackData);
        EXPECT_EQ(Ui(), nullptr) << "no start panel for a race that cannot run";
        ASSERT_TRUE(Route());
        EXPECT_FALSE(Route()->IsTrack) << "the free-ride loop runs";
    }
}

}  // namespace
}  // namespace cd::test
