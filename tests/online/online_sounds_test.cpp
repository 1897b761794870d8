#include "game/pickup_sounds.h"
#include "online_fixture.h"
#include "support/sound_log.h"

namespace cd::test {
namespace {

// Online play hands the bonus to the pick-up sounds as it hands it to the banner.
TEST_F(OnlineTest, TakingTheBonusMoneySoundsTheBonus) {
    MakeSoundEffects();
    EnterOnline();
    GameObject* go = GameObject::Create("Sounds");
    go->SetActive(false);
    auto* sounds = go->AddComponent<Game::PickupSounds>();
    sounds->money = "Sounds/pickup_money";
    sounds->bonus = "Sounds/bonus_money";
    go->SetActive(true);
    Game::BonusMoney* money = TheMoney();
    ASSERT_TRUE(money);
    SoundLog log;
    DriveMyCarThrough(money->transform()->position());
    log.Watch();
    EXPECT_EQ(log.started, std::vector<std::string>{"Sounds/bonus_money"});
}

}  // namespace
}  // namespace cd::test
