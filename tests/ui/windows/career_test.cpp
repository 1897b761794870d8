/*
 * Checks the career window: the order of its tracks, how locked, open and finished ones look, and
 * what running one does. The CareerTest cases open the window in the menu through the shared
 * unlock fixture and find each row by a path built from its track id. CareerList builds a window
 * by hand over a temporary resources folder, which lets it choose the file names and ids.
 * CareerTimes tests the time format alone.
 */
#include "ui/windows/career.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "configs/track_data.h"
#include "support/test_support.h"
#include "ui/windows/career_track_details.h"
#include "ui/windows/unlock_fixture.h"
#include "utils/configs/config_loader.h"

namespace cd::test {
namespace {

using UI::Windows::CareerTrackDetails;
using UI::Windows::Window;
using UI::Windows::WindowType;

class CareerTest : public UnlockTest {
protected:
    static constexpr const char* kList = "MenuCanvas/Windows/Career/List";

    // Row(0) is ".../List/Track0", and a test adds "/Run" to reach that row's button. The helpers
    // therefore rely on rows being named after the track id.
    static std::string Row(int id) { return std::string(kList) + "/Track" + std::to_string(id); }
    static CareerTrackDetails* Details(int id) { return At(Row(id))->GetComponent<CareerTrackDetails>(); }
    void Open() {
        Window::ShowWindow(WindowType::Career);
        engine.Step();  // the rows of an earlier visit go at the end of the frame
    }
};

TEST_F(CareerTest, WithNoProgressTheFirstTrackIsOpenAndTheRestLockedAllSortedById) {
    Open();
    // The expected number of rows comes from the configs. The loop below uses the index as the id,
    // so the ids must run from 0 without gaps.
    auto tracks = Utils::Configs::ConfigLoader::LoadAll<Configs::TrackData>();
    GameObject* list = At(kList);
    ASSERT_EQ(list->children().size(), tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(i);
        int id = static_cast<int>(i);
        EXPECT_EQ(list->children()[i]->name(), "Track" + std::to_string(id)) << "in id order";
        CareerTrackDetails* row = Details(id);
        bool open = id == 0;
        EXPECT_EQ(row->TrackName->color(), open ? CareerTrackDetails::green : CareerTrackDetails::grey);
        EXPECT_EQ(row->LockedIcon->activeSelf(), !open);
        EXPECT_EQ(row->RunButton->IsInteractable(), open);
        EXPECT_TRUE(row->RewardObject->activeSelf());
        EXPECT_EQ(row->RewardValueText->color(), open ? CareerTrackDetails::green : CareerTrackDetails::grey);
        // A best time of zero is written with a comma, unlike the point in the required time
        // below; CareerTimes pins the same text.
        EXPECT_EQ(row->BestTimeText->text(), "00:00,00");
        EXPECT_EQ(row->TrackImage->sprite(), row->track->CityID == 1 ? "career_city_1" : "career_city_0");
    }
    EXPECT_EQ(Details(0)->RequiredTimeText->text(), "00:45.00");
    EXPECT_EQ(Details(0)->RewardValueText->text(), "300");
}

TEST_F(CareerTest, AFinishedTrackTurnsWhiteWithoutARewardAndOpensTheNextOnTheNextVisit) {
    Open();
    auto track0 = Utils::Configs::ConfigLoader::Load<Configs::TrackData>(0);
    // The progress is set on the loaded track while the window is open. The rows show it only
    // after the second Open(), which builds them again.
    track0->SetComplete(1);
    track0->SetBestTime(75.5f);
    Open();
    ASSERT_EQ(At(kList)->children().size(), 12u) << "the list is rebuilt, not added to";
    CareerTrackDetails* done = Details(0);
    EXPECT_EQ(done->TrackName->color(), colors::white);
    EXPECT_EQ(done->RunButton->image()->color(), colors::white);
    EXPECT_TRUE(done->RunButton->IsInteractable()) << "a finished track can be run again";
    EXPECT_FALSE(done->RewardObject->activeSelf());
    // 75.5 seconds are one minute and 15.5 seconds.
    EXPECT_EQ(done->BestTimeText->text(), "01:15.50");
    CareerTrackDetails* next = Details(1);
    EXPECT_EQ(next->TrackName->color(), CareerTrackDetails::green);
    EXPECT_TRUE(next->RunButton->IsInteractable());
    EXPECT_EQ(next->RewardValueText->text(), "400");
    // Finishing track 0 opens only track 1; track 2 still waits for track 1.
    EXPECT_FALSE(Details(2)->RunButton->IsInteractable());
}

TEST_F(CareerTest, RunningATrackRequestsItAndLoadsItsCityLeavingTheCurrentCity) {
    // Track 0 belongs to city 0. Starting from city 1 makes a difference visible: the scene loaded
    // is City_0, while the profile must still say 1.
    Profile().SetCurrentCityId(1);
    Open();
    EXPECT_TRUE(Tap(Row(0) + "/Run"));
    EXPECT_TRUE(Profile().IsStartTrack());
    EXPECT_EQ(Profile().StartTrackId(), 0);
    EXPECT_EQ(Profile().CurrentCityId(), 1);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Track 0: Run"}));
    // Tapped before any frame runs, while the career window of the old scene is still there.
    EXPECT_FALSE(Tap(Row(1) + "/Run")) << "a locked track's button takes no tap";
    // The tap only requests the track; these frames let the scene load finish and become active.
    engine.RunFrames(20);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "City_0");
}

TEST(CareerList, TracksListedOutOfIdOrderStandInIdOrder) {
    Log::SetConsoleEnabled(false);
    // Declared before the engine, so it is destroyed after it and the resources outlive their
    // user.
    TempDir dir;
    namespace fs = std::filesystem;
    // A small resources folder with just what the rows need. One city is enough, because the three
    // tracks below all have CityID 0.
    fs::create_directories(dir / "configs/tracks");
    fs::create_directories(dir / "configs/cities");
    fs::create_directories(dir / "templates");
    fs::copy(SourceResourcesDir() / "localization", dir / "localization");
    fs::copy(SourceResourcesDir() / "templates/CareerTrackDetails.json", dir / "templates/CareerTrackDetails.json");
    fs::copy(SourceResourcesDir() / "configs/cities/city_0.json", dir / "configs/cities/city_0.json");
    // Listed by name: a (id 2), b (id 0), c (id 1).
    for (auto [file, id] : {std::pair{"a", 2}, std::pair{"b", 0}, std::pair{"c", 1}})
        WriteFile(dir / "configs/tracks" / (std::string(file) + ".json"),
                  R"({"kind": "TrackData", "id": )" + std::to_string(id) + R"(, "TrackName": "T)" + std::to_string(id) +
                      R"(", "CityID": 0, "RequiredTime": 30, "Reward": 100})");
    Engine engine(EngineOptions{.resources = dir.path()});
    Localization::Localizator::SetLanguage(SystemLanguage::English);
    GameObject* window = GameObject::Create("Career");
    window->AddComponent<Canvas>();
    GameObject* list = GameObject::Create("List", window);
    auto* career = window->AddComponent<UI::Windows::Career>();
    // The template and the list object must be set before ShowWindow, which builds the rows from
    // them.
    career->trackDetailsTemplate = {"CareerTrackDetails"};
    career->content = list;
    Window::ShowWindow(WindowType::Career);
    std::vector<std::string> names;
    // Read without an engine step: this is the first visit, so there are no old rows waiting to be
    // removed.
    for (auto& row : list->children())
        names.push_back(row->GetComponentInChildren<CareerTrackDetails>()->TrackName->text());
    // File order would give T2, T0, T1, so this fails if the window keeps the order in which the
    // configs are listed.
    EXPECT_EQ(names, (std::vector<std::string>{"T0", "T1", "T2"}));
    Log::SetConsoleEnabled(true);
}

TEST(CareerTimes, MinutesAndSecondsWithTwoDecimals) {
    Engine engine;
    // Fixes the culture, so that the decimal separator does not depend on the machine running the
    // test.
    Culture::SetCurrent(Culture::EnglishUnitedStates());
    // 3725 seconds are 62 minutes and 5 seconds: minutes go on past 59, as there is no hours
    // field.
    for (auto [seconds, text] :
         {std::pair{0.0f, "00:00,00"}, std::pair{75.5f, "01:15.50"}, std::pair{3725.0f, "62:05.00"}})
        EXPECT_EQ(CareerTrackDetails::SecondsToTime(seconds), text) << seconds;
}

}  // namespace
}  // namespace cd::test
