/*
 * Checks the saved record of one car and the storage that keeps such records by car id. A record
 * holds only what the player has done, while the default colour and availability from the start
 * come from the car's configuration, so the same stored values can read differently for different
 * ids. The JSON round trips show what is filled in when a save lacks a record or a colour.
 */
#include "game/car.h"

#include <gmock/gmock.h>

#include "game/car_storage.h"
#include "platform/core/json_reader.h"
#include "platform/core/json_writer.h"
#include "progress_fixture.h"

namespace cd::test {
namespace {

using namespace std::chrono_literals;
using Game::Car;
using Game::CarStorage;

class CarTest : public ProgressTest {};

TEST_F(CarTest, ANewRecordTakesTheCarsDefaultColour) {
    Car zero(0);
    // Car 0 is stored as not available although it can be driven from the start: the field records
    // a purchase, and IsAvailable adds the configuration and the timer to it.
    EXPECT_EQ(ToJson(zero), R"({"id":0,"isAvailable":false,"rewardsWatched":0,"rewardsTimer":{"startTime":{"str":""}},)"
                            R"("engineLevel":0,"gearsLevel":0,"suspensionLevel":0,"colorId":2})");
    EXPECT_EQ(Car(1).ColorId(), 1);
    // Without a configuration the colour stays unset and reads as the first one.
    Car unknown(9);
    // Reading never gives a negative colour, but the stored value stays -1, as the next line
    // shows.
    EXPECT_EQ(unknown.ColorId(), 0);
    EXPECT_THAT(ToJson(unknown), ::testing::EndsWith(R"("colorId":-1})"));
}

TEST_F(CarTest, ANegativeStoredColourReadsAsTheDefault) {
    Car car;
    FromJson(R"({"id":0,"colorId":-1})", car);
    EXPECT_EQ(car.ColorId(), 2);
    Car missing;
    FromJson(R"({"id":1})", missing);
    EXPECT_EQ(missing.ColorId(), 1) << "a record stored without a colour has the default one";
    car.SetColorId(0);
    EXPECT_EQ(car.ColorId(), 0);
}

TEST_F(CarTest, IsAvailableWhenBoughtOrUnlockedForNowOrFromTheStart) {
    struct Case {
        int id;
        bool bought;
        bool timerRunning;
        bool available;
    };
    const Case cases[] = {
        {0, false, false, true}, {1, false, false, false}, {1, true, false, true},
        {1, false, true, true},  {9, false, false, false}, {9, false, true, true},
    };
    // Car 9 has no configuration, so nothing makes it available from the start, yet a running
    // timer still opens it. IsBought follows the purchase alone.
    for (auto& c : cases) {
        Car car(c.id);
        car.SetIsAvailable(c.bought);
        if (c.timerRunning) car.RewardsTimer().Start();
        EXPECT_EQ(car.IsAvailable(), c.available) << "car " << c.id;
        EXPECT_EQ(car.IsBought(), c.bought) << "car " << c.id;
    }
}

TEST_F(CarTest, AVideoUnlockLastsSixHours) {
    Car car(1);
    car.SetRewardsWatched(3);
    car.RewardsTimer().Start();
    // The two advances add up to exactly six hours, and at that moment the unlock is already over.
    // The count of watched videos is not reset with it.
    WallClock::Advance(5h);
    EXPECT_TRUE(car.IsAvailable());
    WallClock::Advance(1h);
    EXPECT_FALSE(car.IsAvailable());
    EXPECT_EQ(car.RewardsWatched(), 3);
}

TEST_F(CarTest, StorageCountsOnlyCarsWithRecords) {
    CarStorage storage;
    EXPECT_EQ(storage.CurrentUnlockedCarsCount(), 0) << "car 0 is available from start but has no record";
    Car& zero = storage[0];
    EXPECT_EQ(storage.CurrentUnlockedCarsCount(), 1);
    storage[1].SetIsAvailable(true);
    // Indexing alone creates a record. Car 2 is neither bought nor available from the start, so
    // the count stays at two: car 0 and car 1.
    storage[2];
    EXPECT_EQ(&storage[0], &zero);
    EXPECT_EQ(storage.CurrentUnlockedCarsCount(), 2);
}

TEST_F(CarTest, AStoredKeyWithoutARecordGetsOneInTheDefaultColour) {
    CarStorage storage;
    // Keys and values pair up by position. Key 0 takes the only record, loses its id 5 to the key
    // and keeps colour 1 instead of its default 2. Key 1 is left over and gets a new record.
    FromJson(R"({"internalDict":{"keys":[0,1],"values":[{"id":5,"colorId":1}]}})", storage);
    EXPECT_EQ(storage[0].Id(), 0);
    EXPECT_EQ(storage[0].ColorId(), 1);
    EXPECT_EQ(storage[1].Id(), 1);
    EXPECT_EQ(storage[1].ColorId(), 1) << "car 1's default";
    EXPECT_THAT(ToJson(storage), ::testing::EndsWith(R"("colorId":1}]}})")) << "and it is stored so";
}

TEST_F(CarTest, ARecordStoredWithoutAColourIsSavedWithTheNewRecordsColour) {
    CarStorage storage;
    FromJson(R"({"internalDict":{"keys":[0,1,9],"values":[{"engineLevel":1},{"colorId":-1},{}]}})", storage);
    // Saved before any record is indexed, so the colours cannot have been filled in by a read.
    std::string saved = ToJson(storage);
    CarStorage expected;
    expected[0].SetEngineLevel(1);
    expected[1].SetColorId(-1);  // a stored -1 stays: it already reads as the default
    expected[9];                 // no configuration: unset, as a new record of it
    EXPECT_EQ(saved, ToJson(expected));
    EXPECT_THAT(saved, ::testing::HasSubstr(R"("engineLevel":1,"gearsLevel":0,"suspensionLevel":0,"colorId":2})"));
}

}  // namespace
}  // namespace cd::test
