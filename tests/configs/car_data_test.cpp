/*
 * Loads car settings and statistics by id from the "progress" fixture folder and compares them
 * with the exact values stored there. Prices and colours are read through the car object, which
 * gets them from assets it refers to, so a broken reference shows up as a wrong or empty list.
 */
#include "configs/car_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "configs/car_stats.h"
#include "platform/core/engine.h"
#include "support/test_support.h"
#include "utils/configs/config_loader.h"

namespace {

using ::testing::ElementsAre;
using Utils::Configs::ConfigLoader;

cd::EngineOptions Progress() { return cd::test::FixtureOptions("progress"); }

TEST(CarData, ReadsItsPriceListsAndColoursThroughTheReferencedAssets) {
    cd::Engine engine(Progress());
    auto car = ConfigLoader::Load<Configs::CarData>(0);
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(car->IsAwailableFromStart());
    EXPECT_THAT(car->ColorPrices(), ElementsAre(0, 100, 200));
    EXPECT_THAT(car->EnginePrices(), ElementsAre(0, 500, 1000));
    EXPECT_THAT(car->TransmissionPrices(), ElementsAre(0, 400));
    EXPECT_THAT(car->ChassisPrices(), ElementsAre(0, 300, 600, 900));
    EXPECT_EQ(car->GetColor(2), cd::Color(0, 0, 1, 1));
    // The table has three colours, so 2 is the last valid index; one past it and a negative one
    // both throw.
    EXPECT_THROW(car->GetColor(3), std::out_of_range);
    EXPECT_THROW(car->GetColor(-1), std::out_of_range);
    EXPECT_EQ(car->GameTemplateLink.assetBundle, "cars");
    EXPECT_EQ(car->GameTemplateLink.path, "Car_0_Game");
    EXPECT_EQ(car->MenuTemplateLink.path, "Car_0_Menu");

    // Car 2 loads although it has no engine prices and no colours: the list comes back empty,
    // while asking for a colour throws.
    auto bare = ConfigLoader::Load<Configs::CarData>(2);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->EnginePrices().empty());
    EXPECT_THROW(bare->GetColor(0), std::out_of_range);
}

TEST(CarStats, LoadFindsTheStatisticsOfTheCar) {
    cd::Engine engine(Progress());
    auto stats = Configs::CarStats::Load(0);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->speed, "180 km/h");
    EXPECT_EQ(stats->braking, "6");
    // A car without statistics gives null and does not throw.
    EXPECT_EQ(Configs::CarStats::Load(1), nullptr);
}

}  // namespace
