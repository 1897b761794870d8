#include "race/ghost_race.h"

#include <gmock/gmock.h>

#include <cmath>
#include <map>

#include "configs/track_data.h"
#include "game/collectable_object.h"
#include "platform/io/preferences.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_registry.h"
#include "platform/vehicle/wheel_visual.h"
#include "race/ghost_car.h"
#include "race/ghost_file.h"
#include "race/ghost_store.h"
#include "race_fixture.h"
#include "support/test_support.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

using Game::GhostFile;
using Game::GhostRace;
using Game::GhostRun;
using Game::GhostStore;

std::shared_ptr<const Configs::TrackData> Track(int id) {
    return Utils::Configs::ConfigLoader::Load<Configs::TrackData>(id);
}

// Track 2's straight route (gates at z = 20, 40, 60) with the ghosts in a folder of their own.
class GhostTest : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        // The folder has to be set before the first Enter, so that a run neither meets nor
        // replaces a ghost from elsewhere.
        GhostStore::UseFolder(folder());
    }
    // Before the folder goes.
    void TearDown() override {
        GhostStore::WaitForWrites();
        RaceTest::TearDown();
    }

    std::filesystem::path folder() const { return dir / "ghosts"; }
    std::filesystem::path file() const { return GhostStore::FileOf(folder(), 2); }
    // Waits first, since the finish only hands the run over for writing. Decode throws on bytes it
    // refuses, so a damaged file ends the test instead of giving an empty run.
    GhostRun Stored() const {
        EXPECT_TRUE(GhostStore::WaitForWrites());
        return GhostFile::Decode(ReadFile(file()));
    }

    static GhostRace* Ghost() { return GhostRace::Instance.get(); }
    // This overload for texts would hide the fixture's one for panels, hence the using-declaration
    // after it.
    static bool Shown(const Ref<Text>& text) { return text && text->gameObject()->activeInHierarchy(); }
    using RaceTest::Shown;
    static GameObject* GhostCarObject() { return Ghost() && Ghost()->car() ? Ghost()->car()->gameObject() : nullptr; }

    // The target must lie ahead of the clock and be a multiple of 1/16 s. 2.5 is reached after 40
    // frames, but 2.6 would be overshot to 2.625 and fail the equality. A failed assertion only
    // leaves this helper, not the test that called it.
    void RunUntilClock(double seconds) {
        ASSERT_TRUE(engine.RunUntil([&] { return Mission()->trackTime >= seconds; }, 100 * kFramesPerSecond));
        ASSERT_EQ(Mission()->trackTime, static_cast<float>(seconds)) << "a whole number of frames";
    }
    // A run that passes the gates at these times of the race clock.
    void RaceWithGates(std::vector<double> times) {
        ASSERT_TRUE(Tap("StartTrackPanel/Run"));
        for (size_t i = 0; i < times.size(); ++i) {
            RunUntilClock(times[i]);
            // Point 0 of the route is the start, so times[0] belongs to point 1. Pass steps one
            // more frame, yet the gate is expected to carry the clock value reached before that
            // step.
            Pass(static_cast<int>(i) + 1);
        }
    }
    // The car goes up the route a step a frame, weaving, so its way is no straight line.
    static glm::vec3 Weave(float z) { return {3.0f * std::sin(z / 10.0f), 0.0f, z}; }
    // MovePosition takes effect in the physics step, so the car is at Weave(z) only once the step
    // has run.
    void StepAlongTheRoute(float z) {
        car->GetComponent<Rigidbody>()->MovePosition(Weave(z));
        engine.Step();
    }

    // Destroyed after TearDown but before the engine of the base class, so pending writes have to
    // end in TearDown.
    TempDir dir;
};

TEST_F(GhostTest, TheBestRunBecomesTheGhostASlowerOneKeepsItAndAFasterOneReplacesIt) {
    Enter();
    EXPECT_FALSE(Ghost()->racing()) << "nothing to race on a first run";
    EXPECT_EQ(GhostCarObject(), nullptr);
    RaceWithGates({2.0, 4.0, 6.0});
    ASSERT_TRUE(Shown(Ui()->NewRecord));
    EXPECT_FALSE(Shown(Ghost()->finishDifference)) << "no best run to compare with";
    GhostRun first = Stored();
    EXPECT_EQ(first.trackId, 2);
    EXPECT_EQ(first.gateTimes, (std::vector<float>{2.0f, 4.0f, 6.0f}));
    const std::string firstBytes = ReadFile(file());

    // Slower: behind at every gate, and the ghost stays as it was.
    Enter();
    ASSERT_TRUE(Ghost()->racing());
    ASSERT_NE(GhostCarObject(), nullptr) << "waiting at the start";
    RaceWithGates({2.5});
    ASSERT_TRUE(Shown(Ghost()->split));
    EXPECT_EQ(TextOf(Ghost()->split), "+0.50");
    // Pass has already stepped one frame, so the two checks fall one frame before and one frame
    // after kSplitSeconds.
    RunSeconds(GhostRace::kSplitSeconds - 2 * kFrame);
    EXPECT_TRUE(Shown(Ghost()->split)) << "for two seconds";
    RunSeconds(2 * kFrame);
    EXPECT_FALSE(Shown(Ghost()->split));
    RunUntilClock(5.0);
    Pass(2);
    RunUntilClock(7.0);
    Pass(3);
    ASSERT_TRUE(Shown(Ui()->NoRecord));
    // Own time minus the ghost's at each gate: 2.5 - 2, 5 - 4 and 7 - 6.
    EXPECT_EQ(Ghost()->splits(), (std::vector<float>{0.5f, 1.0f, 1.0f}));
    EXPECT_EQ(TextOf(Ghost()->finishDifference), "Difference to the best run: +1.00");
    EXPECT_TRUE(Shown(Ghost()->finishDifference));
    EXPECT_TRUE(GhostStore::WaitForWrites());
    // Comparing the bytes, not just the times, shows that the poses were kept too.
    EXPECT_EQ(ReadFile(file()), firstBytes);

    // Faster: ahead, and the new record is the ghost from now on.
    Enter();
    RaceWithGates({1.5, 3.5, 5.0});
    ASSERT_TRUE(Shown(Ui()->NewRecord));
    // Still measured against 2, 4 and 6, because the slower run in between did not replace them:
    // 1.5 - 2, 3.5 - 4 and 5 - 6.
    EXPECT_EQ(Ghost()->splits(), (std::vector<float>{-0.5f, -0.5f, -1.0f}));
    EXPECT_EQ(TextOf(Ghost()->split), "-1.00");
    EXPECT_EQ(TextOf(Ghost()->finishDifference), "Difference to the best run: -1.00");
    EXPECT_EQ(Stored().gateTimes, (std::vector<float>{1.5f, 3.5f, 5.0f}));
    Enter();
    EXPECT_EQ(Ghost()->ghost()->time(), 5.0f) << "the next run races the new record";
}

// Records a weaving run with the true position at each clock reading, then replays it beside a
// standing player and compares the two. Both runs step the same 1/16 s frames, which is what lets
// a float clock serve as the key of the map.
TEST_F(GhostTest, TheGhostDrivesTheBestRunInStepWithTheRaceClockAndStandsWhileTimeIsFrozen) {
    Enter();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    // Where the car was at each reading of the race clock.
    std::map<float, glm::vec3> driven;
    // Passing the last gate clears trackStarted and ends the loop. The limit on z stops the test
    // if a gate is missed.
    for (float z = 0.5f; Mission()->trackStarted; z += 0.5f) {
        StepAlongTheRoute(z);
        driven[Mission()->trackTime] = car->transform()->position();
        ASSERT_LT(z, 100.0f) << "the route is 60 m long";
    }
    const float finish = Mission()->trackTime;
    const glm::vec3 end = car->transform()->position();

    // The next run stands still at the start while its ghost drives.
    Enter();
    ASSERT_NE(GhostCarObject(), nullptr);
    Transform* ghost = GhostCarObject()->transform();
    EXPECT_EQ(ghost->position(), glm::vec3(0, 0, 0)) << "at the start before the start";
    RunSeconds(1);
    EXPECT_EQ(ghost->position(), glm::vec3(0, 0, 0)) << "it waits for the start button";
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    // Half a metre a frame on a weave whose sideways bend is at most 0.03 a metre: a straight
    // line over the 0.8 m between samples misses it by up to 0.8^2 / 8 * 0.03 m, and the samples
    // taken between frames 0.5 m apart by up to 0.5^2 / 8 * 0.03 m.
    const float bound = 0.0024f + 0.00094f + 1e-4f;
    float worst = 0;
    size_t compared = 0;
    while (Mission()->trackTime < 2.0f) {
        engine.Step();
        // An exact lookup: a clock that drifted by even one rounding step between the runs would
        // find nothing here.
        auto at = driven.find(Mission()->trackTime);
        ASSERT_NE(at, driven.end());
        worst = std::max(worst, glm::distance(ghost->position(), at->second));
        ++compared;
    }
    EXPECT_LE(worst, bound);
    // Two seconds are about 32 frames, so this keeps the distance check from passing on a loop
    // that hardly ran.
    EXPECT_GT(compared, 20u);

    ASSERT_TRUE(Tap("Stats/PauseButton"));
    const glm::vec3 paused = ghost->position();
    RunSeconds(3);
    EXPECT_EQ(ghost->position(), paused) << "frozen with the game";
    ASSERT_TRUE(Tap("PausePanel/Resume"));
    // A single frame is enough to tell, as the ghost covers half a metre in each.
    engine.Step();
    EXPECT_NE(ghost->position(), paused);

    // Adding a whole second to a clock reading keeps it a multiple of 1/16, as RunUntilClock
    // needs.
    RunUntilClock(finish + 1.0);
    EXPECT_LE(glm::distance(ghost->position(), end), 1e-4f) << "at its finish";
    RunSeconds(5);
    EXPECT_LE(glm::distance(ghost->position(), end), 1e-4f) << "and there it stays";
}

TEST_F(GhostTest, TheGhostCarIsALookWithoutPhysicsItTakesNoPickUpAndOpensNoGate) {
    Enter();
    RaceWithGates({2.0, 4.0, 6.0});
    Enter();
    GameObject* pickUp = Templates::Instantiate("MoneyPickup", {0, 0, 10}, glm::quat(1, 0, 0, 0));
    auto* collectable = pickUp->GetComponent<Game::CollectableObject>();
    ASSERT_NE(collectable, nullptr);
    GameObject* ghost = GhostCarObject();
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->GetComponentsInChildren<Collider>(true).empty());
    EXPECT_EQ(ghost->GetComponentInChildren<Rigidbody>(true), nullptr);
    EXPECT_EQ(ghost->GetComponentInChildren<VehicleCar>(true), nullptr);
    auto* look = ghost->GetComponent<MeshRenderer>();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->sharedMaterial()->name(), Game::GhostCar::kMaterial) << "drawn apart from the player's car";
    EXPECT_FALSE(look->enabled()) << "the template's meshes are the ghost; no box is drawn inside them";
    // The template's own shape: its body and four wheels, every part in the ghost's material.
    std::vector<std::string> meshes;
    for (auto* m : ghost->GetComponentsInChildren<MeshFilter>(true)) meshes.push_back(m->meshName());
    EXPECT_THAT(meshes, ::testing::Contains("meshes/car_body_0"));
    EXPECT_EQ(ghost->GetComponentsInChildren<WheelVisual>(true).size(), 4u);
    for (auto* r : ghost->GetComponentsInChildren<MeshRenderer>(true))
        EXPECT_EQ(r->sharedMaterial()->name(), Game::GhostCar::kMaterial) << r->gameObject()->name();
    EXPECT_EQ(VehicleRegistry::ActivePlayerVehicle()->gameObject(), car);

    // The player waits at the start while the ghost drives through the pick-up and every gate.
    const int money = Profile().Money();
    ASSERT_TRUE(Tap("StartTrackPanel/Run"));
    RunSeconds(8);
    EXPECT_EQ(ghost->transform()->position(), glm::vec3(0, 0, 60) + glm::vec3(0, 0, 5)) << "at its finish";
    EXPECT_FALSE(collectable->IsCollected());
    EXPECT_EQ(Profile().Money(), money);
    EXPECT_EQ(Route()->currCheckpoint, 1) << "the first gate still stands";
    EXPECT_TRUE(Ghost()->splits().empty());

    // The player's car, which has a body, does take them.
    DriveTo({0, 0, 15});
    EXPECT_TRUE(collectable->IsCollected());
    Pass(1);
    EXPECT_EQ(Route()->currCheckpoint, 2);
}

// Adding time sets the race clock back, so a run then has two lengths: the one the record counts
// and the one really driven. The splits must use the first and the poses the second.
TEST_F(GhostTest, AnExtendedRecordCountsAsTheRecordCountsIt) {
    Ads();
    Enter();
    RaceWithGates({2.0, 4.0});
    // Stops one frame short, because the popup is expected on the very frame that brings the clock
    // to 60.
    RunUntilClock(60.0 - kFrame);
    engine.Step();
    ASSERT_TRUE(Shown(Ui()->AddTimePopup));
    ASSERT_TRUE(Tap("AddTimePopup/AddTime"));
    // The run has to be going again before the clock can be driven on to 50.
    ASSERT_TRUE(engine.RunUntil([] { return Mission()->trackStarted; }, 100));
    RunUntilClock(50.0);
    Pass(3);
    ASSERT_EQ(Track(2)->BestTime(), 50.0f);
    GhostRun stored = Stored();
    EXPECT_EQ(stored.time(), 50.0f) << "the race clock, 15 seconds back";
    // The clock went from 60 back to 45 and on to 50, so 60 + 5 = 65 s were driven.
    EXPECT_NEAR(stored.endSeconds, 65.0f, kFrame) << "its poses keep the time actually driven";

    // A run without the extension that finishes at 49 s beats it at the finish.
    Enter();
    RaceWithGates({3.0, 5.0, 49.0});
    EXPECT_TRUE(Shown(Ui()->NewRecord));
    // The last split is 49 - 50. Measured against the 65 s driven it would be -16.
    EXPECT_EQ(Ghost()->splits(), (std::vector<float>{1.0f, 1.0f, -1.0f}));
}

TEST_F(GhostTest, ABadGhostFileIsIgnoredWithOneLogLineAndReplacedByTheNextRecord) {
    auto valid = [](int track, size_t gates, std::vector<float> times = {}) {
        GhostRun run;
        run.trackId = track;
        run.gateTimes.assign(gates, 1.0f);
        if (!times.empty()) run.gateTimes = times;
        run.poses.resize(3);
        run.endSeconds = 1.0f;
        return GhostFile::Encode(run);
    };
    std::string good = valid(2, 3);
    std::string otherVersion = good;
    otherVersion[4] = 7;
    std::string flipped = good;
    flipped[40] = static_cast<char>(flipped[40] ^ 1);
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const Case cases[] = {
        {"damaged", flipped, "checksum"},
        {"cut short", good.substr(0, good.size() / 2), "cut short"},
        {"of another version", otherVersion, "format version 7"},
        {"of a route with other gates", valid(2, 5), "route of 5 gates, the track now has 3"},
        {"of another track", valid(3, 3), "the ghost of track 3"},
        {"not a ghost at all", "{\"json\": true}", "not a ghost file"},
        // Track 2's race clock runs from 0 to its limit of 60 s.
        {"with a gate time beyond any clock", valid(2, 3, {1.0f, 3e38f, 2.0f}),
         "gate 2 at 3e+38 s of a race clock that runs from 0 to 60 s"},
        {"with a gate time past the limit", valid(2, 3, {1.0f, 2.0f, 61.0f}), "gate 3 at 61 s"},
        {"with a gate time before the start", valid(2, 3, {-5.0f, 2.0f, 3.0f}), "gate 1 at -5 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir caseDir;
        GhostStore::UseFolder(caseDir.path());
        WriteFile(GhostStore::FileOf(caseDir.path(), 2), c.bytes);
        Track(2)->SetComplete(1);
        Track(2)->SetBestTime(50.0f);
        {
            LogCapture log;
            Enter();
            Enter();  // a retry says nothing more
            int lines = 0;
            for (const LogLine& l : log.Lines())
                if (l.text.find("Ghost of track 2 ignored") != std::string::npos) {
                    ++lines;
                    EXPECT_THAT(l.text, ::testing::HasSubstr(c.logged));
                }
            EXPECT_EQ(lines, 1);
        }
        EXPECT_FALSE(Ghost()->racing());
        EXPECT_EQ(GhostCarObject(), nullptr);
        RaceWithGates({2.0, 4.0, 6.0});
        ASSERT_TRUE(Shown(Ui()->NewRecord)) << "the run goes on as if there were none";
        EXPECT_EQ(TextOf(Ghost()->finishDifference), "Difference to the best run: -44.00")
            << "against the best time all the same";
        ASSERT_TRUE(GhostStore::WaitForWrites());
        EXPECT_EQ(GhostFile::Decode(ReadFile(GhostStore::FileOf(caseDir.path(), 2))).time(), 6.0f);
        Preferences::DeleteKey("track_2_complete");
    }
}

// The best run's ghost is lost (a write that failed on a full disk): the next finish, though no
// record, becomes the ghost; once there is one again, only a record replaces it.
TEST_F(GhostTest, AFinishWritesTheGhostWhenTheBestRunHasNone) {
    Enter();
    RaceWithGates({2.0, 4.0, 6.0});
    ASSERT_TRUE(Shown(Ui()->NewRecord));
    ASSERT_TRUE(GhostStore::WaitForWrites());
    std::filesystem::remove(file());
    GhostStore::UseFolder(folder());  // the next start of the game

    Enter();
    EXPECT_FALSE(Ghost()->racing());
    RaceWithGates({2.0, 4.0, 6.0});
    ASSERT_TRUE(Shown(Ui()->NoRecord)) << "the same time is no record";
    EXPECT_EQ(Stored().gateTimes, (std::vector<float>{2.0f, 4.0f, 6.0f}));
    const std::string ghost = ReadFile(file());

    Enter();
    ASSERT_TRUE(Ghost()->racing());
    RaceWithGates({2.5, 4.5, 6.5});
    ASSERT_TRUE(Shown(Ui()->NoRecord));
    ASSERT_TRUE(GhostStore::WaitForWrites());
    EXPECT_EQ(ReadFile(file()), ghost) << "a slower run leaves the ghost there is";
}

// What a killed write left goes when the store opens its folder: the temporary files of the ghost
// files, and nothing else. A folder where the ghost file goes is set aside, once, and the record
// is written.
TEST_F(GhostTest, LeftoversOfKilledWritesGoAndAFolderInTheWayIsSetAside) {
    const std::vector<std::string> leftovers = {"track_2.ghost.tmp-abcd1234", "track_2.ghost.tmp",
                                                "track_11.ghost.tmp-0123zzzz"};
    const std::vector<std::string> kept = {"track_2.ghost.tmp-ABCD1234", "notes.txt.tmp-abcd1234",
                                           "track_2.ghost.broken-20260101T000000Z"};
    for (const auto& name : leftovers) WriteFile(folder() / name, "half a ghost");
    for (const auto& name : kept) WriteFile(folder() / name, "not ours");
    std::filesystem::create_directories(folder() / "track_4.ghost.tmp-abcd1234");
    WriteFile(file() / "inside.txt", "a folder where the ghost goes");

    GhostStore::UseFolder(folder());
    for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(folder() / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(folder() / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder() / "track_4.ghost.tmp-abcd1234")) << "only files go";

    LogCapture log;
    Enter();
    RaceWithGates({2.0, 4.0, 6.0});
    ASSERT_TRUE(Shown(Ui()->NewRecord));
    EXPECT_EQ(Stored().gateTimes, (std::vector<float>{2.0f, 4.0f, 6.0f})) << "the record is in its file";
    EXPECT_EQ(log.Count("was a folder; kept as track_2.ghost.broken-"), 1);
    int asideFolders = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder()))
        if (entry.is_directory() && entry.path().filename().string().rfind("track_2.ghost.broken-", 0) == 0) {
            ++asideFolders;
            EXPECT_EQ(ReadFile(entry.path() / "inside.txt"), "a folder where the ghost goes") << "nothing lost";
        }
    EXPECT_EQ(asideFolders, 1);
    EXPECT_FALSE(log.Contains("Could not save the ghost"));
}

}  // namespace
}  // namespace cd::test
