/*
 * Checks how ConfigLoader finds JSON assets by kind and id. Each test builds an engine over a
 * resource root, either the "progress" fixture or a temporary folder it fills first, and then goes
 * through the static ConfigLoader calls. The list behind those calls is shared state: the first
 * Load makes it, Inited reports it, and it does not carry over to the next engine. Files must
 * therefore be in place before the Load that should see them.
 */
#include "utils/configs/config_loader.h"

#include <gtest/gtest.h>

#include "configs/car_data.h"
#include "configs/city_data.h"
#include "configs/track_data.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "support/test_support.h"

namespace {

using Configs::CarData;
using Configs::CityData;
using Configs::TrackData;
using Utils::Configs::ConfigLoader;

cd::EngineOptions Progress() { return cd::test::FixtureOptions("progress"); }

TEST(ConfigLoader, FindsAssetsByKindAndId) {
    cd::Engine engine(Progress());
    // False here also shows that creating the engine does not build the list.
    EXPECT_FALSE(ConfigLoader::Inited());
    auto car = ConfigLoader::Load<CarData>(0);
    EXPECT_TRUE(ConfigLoader::Inited());
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->Id(), 0);
    EXPECT_EQ(car->DefaultColorId(), 2);
    // City 0 and track 0 share the id; the kind tells them apart.
    auto city = ConfigLoader::Load<CityData>(0);
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(city->SceneName(), "City_0");
    EXPECT_EQ(ConfigLoader::Load<TrackData>(0)->TrackName, "Track 0");
    // An id without an asset gives null, not an exception; the negative id below behaves the same.
    EXPECT_EQ(ConfigLoader::Load<CityData>(7), nullptr);
    EXPECT_EQ(ConfigLoader::Load<CarData>(-1), nullptr);
    EXPECT_EQ(ConfigLoader::Load<CarData>(0), car) << "loaded once, shared";
}

TEST(ConfigLoader, LoadAllListsEveryAssetOfTheKind) {
    cd::Engine engine(Progress());
    auto cars = ConfigLoader::LoadAll<CarData>();
    ASSERT_EQ(cars.size(), 3u);
    EXPECT_EQ(cars[0]->Id(), 0);
    EXPECT_EQ(ConfigLoader::LoadAll<CityData>().size(), 2u);
    EXPECT_EQ(ConfigLoader::LoadAll<TrackData>().size(), 3u);
    EXPECT_FALSE(ConfigLoader::Inited()) << "LoadAll does not go through the list";
}

TEST(ConfigLoader, EachRunListsAfresh) {
    cd::test::TempDir dir;
    cd::test::WriteFile(dir / "configs/a.json", R"({"kind":"CityData","id":5,"sceneName":"First"})");
    {
        cd::EngineOptions o;
        o.resources = dir.path();
        // Destroyed at the end of this block, before the file is rewritten, so the two engines
        // never overlap.
        cd::Engine engine(o);
        EXPECT_EQ(ConfigLoader::Load<CityData>(5)->SceneName(), "First");
    }
    // Same path and id with new content: a list or asset kept from the first engine would still
    // answer "First".
    cd::test::WriteFile(dir / "configs/a.json", R"({"kind":"CityData","id":5,"sceneName":"Second"})");
    cd::EngineOptions o;
    o.resources = dir.path();
    cd::Engine engine(o);
    EXPECT_FALSE(ConfigLoader::Inited());
    EXPECT_EQ(ConfigLoader::Load<CityData>(5)->SceneName(), "Second");
}

TEST(ConfigLoader, ABrokenAssetIsAnErrorNamingItsFileAndTheNextLoadTriesAgain) {
    cd::test::TempDir dir;
    cd::test::WriteFile(dir / "configs/good.json", R"({"kind":"CityData","id":1})");
    // The id is a word where a number is expected. The broken asset is a car while the test loads
    // a city, so building the list reads more than the requested kind.
    cd::test::WriteFile(dir / "configs/bad.json", R"({"kind":"CarData","id":"one"})");
    cd::EngineOptions o;
    o.resources = dir.path();
    cd::Engine engine(o);
    try {
        ConfigLoader::Load<CityData>(1);
        FAIL() << "expected an error";
    } catch (const cd::ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("configs/bad"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(ConfigLoader::Inited());
    EXPECT_THROW(ConfigLoader::Load<CityData>(1), cd::ResourceError) << "no half-made list is kept";
}

TEST(ConfigLoader, AReferenceToAMissingAssetIsALoadErrorOfTheCar) {
    cd::test::TempDir dir;
    cd::test::WriteFile(dir / "configs/car.json", R"({"kind":"CarData","id":3,"colorTable":"configs/nowhere"})");
    cd::EngineOptions o;
    o.resources = dir.path();
    cd::Engine engine(o);
    try {
        ConfigLoader::Load<CarData>(3);
        FAIL() << "expected an error";
    } catch (const cd::ResourceError& e) {
        // The searched text holds the field, the wanted type and the path, so all three must stay
        // in the message.
        EXPECT_NE(std::string(e.what()).find("colorTable: no ColorTable named 'configs/nowhere'"), std::string::npos)
            << e.what();
    }
}

}  // namespace
