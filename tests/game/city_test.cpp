/*
 * Checks the saved record of one city and the storage that holds the records and the running
 * totals. A record's lists of collected flags start empty and take their length from the city's
 * configuration the first time they are asked for, unless the save already had flags. Availability
 * combines the purchase, a timed unlock and the configuration, and the storage counts only cities
 * that have a record.
 */
#include "game/city.h"

#include <gmock/gmock.h>

#include "game/city_storage.h"
#include "platform/core/json_reader.h"
#include "platform/core/json_writer.h"
#include "progress_fixture.h"

namespace cd::test {
namespace {

using namespace std::chrono_literals;
using Game::City;
using Game::CityStorage;

class CityTest : public ProgressTest {};

TEST_F(CityTest, FlagListsAreMadeAtTheConfiguredCountWhenFirstAskedFor) {
    City city(1);
    // Saved before any list is asked for, so all four are still empty. The accessors below are
    // what gives them their lengths.
    EXPECT_EQ(ToJson(city), R"({"id":1,"isAvailable":false,"rewardsWatched":0,"rewardsTimer":{"startTime":{"str":""}},)"
                            R"("mapCollected":[],"camsCollected":[],"carCollected":[],"moneyCollected":[]})");
    EXPECT_EQ(city.CamsCollectedArr().size(), 3u);
    EXPECT_EQ(city.MapCollectedArr().size(), 1998u);
    EXPECT_EQ(city.CarCollectedArr().size(), 40u);
    EXPECT_EQ(city.MoneyCollectedArr().size(), 4u);
    // The accessor gives access to the record's own list, not a copy: flags set through it are
    // counted by MoneyCollected.
    city.MoneyCollectedArr()[2] = true;
    city.MoneyCollectedArr()[3] = true;
    EXPECT_EQ(city.MoneyCollected(), 2);
    EXPECT_EQ(city.CamsCollected(), 0);
}

TEST_F(CityTest, AStoredListWithFlagsKeepsItsLengthAndAnEmptyOneIsRemade) {
    City city;
    // Six flags are stored where three are configured, four of them true. The empty money list
    // counts as not made yet and is filled to the configured four.
    FromJson(R"({"id":1,"camsCollected":[true,false,true,true,false,true],"moneyCollected":[]})", city);
    EXPECT_EQ(city.CamsCollectedArr().size(), 6u) << "the configured 3 does not cut a stored list";
    EXPECT_EQ(city.CamsCollected(), 4);
    EXPECT_EQ(city.MoneyCollectedArr().size(), 4u);
}

TEST_F(CityTest, CountsOfZeroOrNoConfigurationGiveEmptyLists) {
    City configuredEmpty(0);  // city 0 has no cameras
    EXPECT_TRUE(configuredEmpty.CamsCollectedArr().empty());
    EXPECT_EQ(configuredEmpty.CamsCollected(), 0);
    City unknown(9);
    // Without a configuration there is no count to go by, so the lists stay empty and asking for
    // them is still allowed.
    EXPECT_EQ(unknown.CityData(), nullptr);
    EXPECT_TRUE(unknown.MapCollectedArr().empty());
}

TEST_F(CityTest, IsAvailableWhenBoughtOrUnlockedForNowOrFromTheStart) {
    struct Case {
        int id;
        bool bought;
        bool timerRunning;
        bool available;
    };
    const Case cases[] = {
        {0, false, false, true},  // available from start
        {1, false, false, false}, {1, true, false, true},
        {1, false, true, true},   {9, false, false, false},  // no configuration
        {9, true, false, true},   {9, false, true, true},
    };
    // City 9 has no configuration, so only a purchase or a running timer opens it, while city 0 is
    // open with neither.
    for (auto& c : cases) {
        City city(c.id);
        city.SetIsAvailable(c.bought);
        if (c.timerRunning) city.RewardsTimer().Start();
        EXPECT_EQ(city.IsAvailable(), c.available) << "city " << c.id;
    }
}

TEST_F(CityTest, AVideoUnlockEndsAfterSixHoursAndTheCountStays) {
    City city(1);
    city.SetRewardsWatched(4);
    city.RewardsTimer().Start();
    WallClock::Advance(5h);
    EXPECT_TRUE(city.IsAvailable());
    // This makes exactly six hours in all, and the unlock no longer counts at that moment.
    WallClock::Advance(1h);
    EXPECT_FALSE(city.IsAvailable());
    EXPECT_EQ(city.RewardsWatched(), 4);
}

TEST_F(CityTest, StorageMakesRecordsOnceAndCountsTheUnlockedOnes) {
    CityStorage storage;
    EXPECT_EQ(storage.CurrentUnlockedCitiesCount(), 0);
    City& first = storage[1];
    EXPECT_EQ(first.Id(), 1);
    first.SetIsAvailable(true);
    EXPECT_EQ(&storage[1], &first);
    storage[0];  // available from start, counted once its record exists
    // City 5 gets a record by being indexed but is not unlocked, so the total is two: city 1 by
    // purchase and city 0 from the start.
    storage[5];
    EXPECT_EQ(&storage[1], &first) << "records stay where they are";
    EXPECT_EQ(storage.CurrentUnlockedCitiesCount(), 2);
    // Keys keep the order in which the records were made and are not sorted.
    EXPECT_THAT(storage.InternalDict().Keys(), ::testing::ElementsAre(1, 0, 5));
}

TEST_F(CityTest, TotalsStopAtTheEndsOfTheirRange) {
    CityStorage storage;
    storage.SetTotalMapCount(INT32_MAX - 1);
    // The plain sum would pass the largest 32-bit value by four, so the total stops there instead
    // of wrapping round to a negative number.
    storage.AddTotalMapCount(5);
    EXPECT_EQ(storage.TotalMapCount(), INT32_MAX);
    storage.SetTotalCarCount(3);
    // 3 - 5 would be -2, and the total stops at 0.
    storage.AddTotalCarCount(-5);
    EXPECT_EQ(storage.TotalCarCount(), 0);
    storage.AddTotalCamCount(1);
    storage.AddTotalMoneyCount(2);
    EXPECT_EQ(storage.TotalCamCount(), 1);
    EXPECT_EQ(storage.TotalMoneyCount(), 2);
}

TEST_F(CityTest, AStoredStorageKeepsEveryRecordUnderItsOwnId) {
    CityStorage storage;
    // Key 2 has no record; the record under key 1 says it is city 7.
    FromJson(R"({"internalDict":{"keys":[1,2],"values":[{"id":7,"isAvailable":true}]}})", storage);
    // The key wins over the id inside the record, and the rest of the record, here its
    // availability, is kept.
    EXPECT_EQ(storage[1].Id(), 1);
    EXPECT_TRUE(storage[1].IsAvailable());
    EXPECT_EQ(storage[2].Id(), 2);
    // Key 2 got its own record although the save had none for it, and reading both cities added no
    // further ones.
    EXPECT_EQ(storage.InternalDict().Count(), 2);
    EXPECT_EQ(storage.CurrentUnlockedCitiesCount(), 1);
}

}  // namespace
}  // namespace cd::test
