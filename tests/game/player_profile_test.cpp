/*
 * Checks when a player profile raises OnChange, how far money can grow, and that the chosen ids
 * lead to the stored car and city records. The tests work on a profile built locally, with
 * handlers that record or count the calls made to them. The starting values matter, since the
 * first test writes money back unchanged to show that a setter does not compare before it raises.
 */
#include "game/player_profile.h"

#include <gmock/gmock.h>

#include <climits>

#include "progress_fixture.h"

namespace cd::test {
namespace {

using Game::PlayerProfile;

class PlayerProfileTest : public ProgressTest {};

TEST_F(PlayerProfileTest, EverySetterOfTheFourStoredValuesRaisesOnChangeEvenWithoutAChange) {
    PlayerProfile p;
    std::vector<std::string> calls;
    p.OnChange.SubscribeUnowned([&] { calls.push_back("first"); });
    p.OnChange.SubscribeUnowned([&] { calls.push_back("second"); });
    p.SetMoney(100);  // unchanged
    p.SetGold(0);
    p.SetCurrentCarId(3);
    p.SetCurrentCityId(1);
    // Four setter calls times two subscribers make 8 entries, and the first two show that handlers
    // run in the order they subscribed.
    EXPECT_EQ(calls.size(), 8u);
    EXPECT_THAT(std::vector<std::string>(calls.begin(), calls.begin() + 2), ::testing::ElementsAre("first", "second"));
    EXPECT_EQ(p.Money(), 100);
    EXPECT_EQ(p.CurrentCarId(), 3);
    EXPECT_EQ(p.CurrentCityId(), 1);

    calls.clear();
    p.SetIsStartTrack(true);
    p.SetStartTrackId(4);
    p.CurrentCar().SetEngineLevel(2);
    p.CityStorage().AddTotalMapCount(1);
    EXPECT_TRUE(calls.empty()) << "nothing but the four setters raises the event";
    EXPECT_TRUE(p.IsStartTrack());
    EXPECT_EQ(p.StartTrackId(), 4);
}

TEST_F(PlayerProfileTest, CurrentCarAndCityAreTheRecordsOfTheChosenIds) {
    PlayerProfile p;
    p.SetCurrentCarId(1);
    p.SetCurrentCityId(1);
    EXPECT_EQ(p.CurrentCar().Id(), 1);
    // Comparing addresses shows that CurrentCar() hands out the stored record itself, so an edit
    // through it is an edit to the storage.
    EXPECT_EQ(&p.CurrentCar(), &p.CarStorage()[1]);
    EXPECT_EQ(&p.CurrentCity(), &p.CityStorage()[1]);
}

TEST_F(PlayerProfileTest, AddMoneyStopsAtTheLargest32BitValue) {
    PlayerProfile p;
    int changes = 0;
    p.OnChange.SubscribeUnowned([&] { ++changes; });
    // Starting 100 below the limit, adding 500 would overflow an int. The sum is held at INT_MAX,
    // and the later -200 counts from there.
    p.SetMoney(INT_MAX - 100);
    p.AddMoney(500);
    EXPECT_EQ(p.Money(), INT_MAX);
    p.AddMoney(-200);
    EXPECT_EQ(p.Money(), INT_MAX - 200);
    EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace cd::test
