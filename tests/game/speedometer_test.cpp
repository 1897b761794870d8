/*
 * Checks what a speedometer writes into the text on its own object, frame by frame. The fixture
 * puts both components on one object. The test registers a car as the player's, sets its velocity
 * and the language, steps the engine once and reads the line.
 */
#include "game/speedometer.h"

#include <gtest/gtest.h>

#include "platform/vehicle/vehicle_registry.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using Game::Speedometer;

class SpeedometerTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject* line = GameObject::Create("Speed");
        text = line->AddComponent<Text>();
        line->AddComponent<Speedometer>();
    }
    Text* text = nullptr;
};

TEST_F(SpeedometerTest, ShowsThePlayersSpeedInWholeKilometresAnHourInTheirLanguage) {
    engine.Step();
    EXPECT_EQ(text->text(), "") << "no car, no speed";

    GameObject* car = Car();
    auto* vehicle = car->GetComponent<VehicleCar>();
    VehicleRegistry::RegisterPlayerVehicle(vehicle);
    struct Case {
        glm::vec3 velocity;  // m/s
        SystemLanguage language;
        const char* shown;
    };
    // The unit factor is 3.6, so 20 m/s shows 72. For {3, 0, 24.2} the ground speed is sqrt(9 +
    // 585.64), about 24.39 m/s; cutting the fraction off instead of rounding would show 87.
    for (const Case& c : {
             Case{{0, 0, 0}, SystemLanguage::English, "0 km/h"}, Case{{0, 0, 20}, SystemLanguage::English, "72 km/h"},
             Case{{3, 0, 24.2f}, SystemLanguage::English, "88 km/h"},  // 87.8 across the ground, rounded
             Case{{0, -30, 0}, SystemLanguage::English, "0 km/h"},     // falling is no speed
             Case{{0, 0, -20}, SystemLanguage::Russian, "72 км/ч"},    // backwards counts as much
         }) {
        SCOPED_TRACE(c.shown);
        Localization::Localizator::SetLanguage(c.language);
        car->GetComponent<Rigidbody>()->SetVelocity(c.velocity);
        engine.Step();
        EXPECT_EQ(text->text(), c.shown);
    }

    Destroy(car);
    // Two frames pass before the check, so the line need not be empty after the first.
    engine.Step();
    engine.Step();
    EXPECT_EQ(text->text(), "") << "the car gone, the line empties";
}

}  // namespace
}  // namespace cd::test
