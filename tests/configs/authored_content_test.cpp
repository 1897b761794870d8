// The game's own configuration in resources/configs: whatever the numbers, the shape other code
// relies on must hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "configs/car_data.h"
#include "configs/car_stats.h"
#include "configs/city_data.h"
#include "configs/track_data.h"
#include "platform/core/engine.h"
#include "utils/configs/config_loader.h"

namespace {

using Utils::Configs::ConfigLoader;

// Cars are looked up by position here and by id elsewhere in the test, so the list order and the
// ids must agree.
TEST(AuthoredContent, EightCarsInIdOrderWithTheirTables) {
    cd::Engine engine;  // the source tree's resources
    auto cars = ConfigLoader::LoadAll<Configs::CarData>();
    ASSERT_EQ(cars.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto& car = *cars[static_cast<size_t>(i)];
        EXPECT_EQ(car.Id(), i) << "listed in id order";
        // Car 0 is the sole starting car; a second one, or none, fails here.
        EXPECT_EQ(car.IsAwailableFromStart(), i == 0);
        ASSERT_NE(car.GetColorTable(), nullptr);
        ASSERT_NE(car.GetUpgradePrices(), nullptr);
        size_t colours = car.GetColorTable()->colors.size();
        EXPECT_GE(colours, 2u);
        // The cast turns a negative id into a huge number, so this one comparison covers both ends
        // of the range.
        EXPECT_LT(static_cast<size_t>(car.DefaultColorId()), colours);
        EXPECT_EQ(car.ColorPrices().size(), colours) << "one price per paint colour";
        for (auto* list : {&car.ColorPrices(), &car.EnginePrices(), &car.TransmissionPrices(), &car.ChassisPrices()}) {
            ASSERT_FALSE(list->empty());
            EXPECT_EQ(list->front(), 0) << "level 0 is where a car starts";
        }
        // Colour prices are left out: paints are a free choice, not a ladder of levels.
        for (auto* levels : {&car.EnginePrices(), &car.TransmissionPrices(), &car.ChassisPrices()})
            EXPECT_TRUE(std::is_sorted(levels->begin(), levels->end())) << "each level costs more than the last";
        // The default paint need not be number 0, so its price is checked apart from the first
        // entry's.
        EXPECT_EQ(car.ColorPrices()[static_cast<size_t>(car.DefaultColorId())], 0) << "the colour it comes in is free";
        EXPECT_FALSE(car.GameTemplateLink.path.empty());
        EXPECT_FALSE(car.MenuTemplateLink.path.empty());
        EXPECT_NE(Configs::CarStats::Load(i), nullptr);
        // Car 0 has no predecessor to compare with. From car 1 on, the money price must strictly
        // rise and the other two costs must be above zero.
        if (i > 0) {
            EXPECT_GT(car.MoneyCost(), cars[static_cast<size_t>(i - 1)]->MoneyCost());
            EXPECT_GT(car.CarCollectablesCost(), 0);
            EXPECT_GT(car.RewardsCost(), 0);
        }
    }
}

TEST(AuthoredContent, CitiesAndACareerOfTracksWithoutGaps) {
    cd::Engine engine;
    auto city0 = ConfigLoader::Load<Configs::CityData>(0);
    auto city1 = ConfigLoader::Load<Configs::CityData>(1);
    ASSERT_TRUE(city0 && city1);
    EXPECT_TRUE(city0->AvailableFromStart());
    EXPECT_FALSE(city1->AvailableFromStart());
    for (auto& c : ConfigLoader::LoadAll<Configs::CityData>()) {
        EXPECT_FALSE(c->SceneName().empty());
        // A city may lack some kinds of things to find, but not all of them: counts of 0, 0, 0 and
        // 1 still pass.
        EXPECT_GT(c->MapCollectables() + c->CarCollectables() + c->MoneyCollectables() + c->CamsCount(), 0);
    }
    // Otherwise a player limited to city 0 could not gather enough. If city 0 holds 20 fragments,
    // a cost of 20 passes and 21 fails.
    EXPECT_LE(city1->MapCollectablesCost(), city0->MapCollectables()) << "city 1 can be bought with city 0's fragments";

    auto tracks = ConfigLoader::LoadAll<Configs::TrackData>();
    ASSERT_GE(tracks.size(), 10u);
    // Sorted first, so the check does not depend on the order in which the files are listed.
    std::sort(tracks.begin(), tracks.end(), [](auto& a, auto& b) { return a->Id() < b->Id(); });
    std::set<int> cities;
    for (size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(i);
        // Comparing each id with its position catches gaps and duplicates alike: 0, 1, 3 fails at
        // position 2, and so does 0, 1, 1.
        EXPECT_EQ(tracks[i]->Id(), static_cast<int>(i));
        EXPECT_FALSE(tracks[i]->TrackName.empty());
        EXPECT_GT(tracks[i]->RequiredTime, 0.f);
        EXPECT_GT(tracks[i]->Reward, 0);
        EXPECT_NE(ConfigLoader::Load<Configs::CityData>(tracks[i]->CityID), nullptr);
        cities.insert(tracks[i]->CityID);
    }
    // Each of the two cities has at least one track, and no track belongs to another city.
    EXPECT_EQ(cities, (std::set<int>{0, 1}));
}

}  // namespace
