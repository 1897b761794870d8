/*
 * Checks the banners that tell the player of a collected object or of a pass too slow for a speed
 * camera. The fixture wires a NotificationCams by hand, with a text and an animator for success
 * and for failure and one icon, and the tests read back texts, sprite and animator triggers.
 * Handlers are called directly for exact texts, or reached by driving a car through placed objects
 * to see that the component listens. One test uses the VehicleCanvas template instead, to follow
 * how long its banners stay visible.
 */
#include "game/notification_cams.h"

#include <gmock/gmock.h>

#include <memory>

#include "game/collectable_money_object.h"
#include "game/collectable_multiplayer_money.h"
#include "game/container_collectable_trigger.h"
#include "game/map_fragment.h"
#include "game/player.h"
#include "game/speed_cam.h"
#include "platform/core/scene_file.h"
#include "platform/ui/event_system.h"
#include "world_fixture.h"

namespace cd::test {
namespace {

using Game::NotificationCams;

class NotificationCamsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        GameObject* banner = GameObject::Create("Banner");
        // Kept inactive until the fields are filled, so the component first becomes active with
        // its texts, animators and sprites in place.
        banner->SetActive(false);
        note = banner->AddComponent<NotificationCams>();
        note->icon = GameObject::Create("Icon", banner)->AddComponent<Image>();
        note->successText = GameObject::Create("Success", banner)->AddComponent<Text>();
        note->successAnimator = note->successText->gameObject()->AddComponent<Animator>();
        note->failText = GameObject::Create("Fail", banner)->AddComponent<Text>();
        note->failAnimator = note->failText->gameObject()->AddComponent<Animator>();
        note->camSprite = "icon_cam";
        note->carSprite = "icon_car";
        note->mapSprite = "icon_map";
        note->moneySprite = "icon_money";
        banner->SetActive(true);
    }
    // Looks for the animator on the text's own object, where SetUp() puts it. The count grows over
    // the whole test, so callers compare with a running total.
    int Played(const Ref<Text>& text) const {
        return text->gameObject()->GetComponent<Animator>()->TriggerCount(NotificationCams::Play);
    }
    NotificationCams* note = nullptr;
};

TEST_F(NotificationCamsTest, EveryKindShowsItsIconAndAmount) {
    EXPECT_EQ(NotificationCams::Instance.get(), note);
    struct Case {
        Game::CollectableObject* object;
        const char* sprite;
        const char* text;
    };
    Game::CollectableMultiplayerMoney online;
    // The last two rows have no placed object: online is a plain local, and the null pointer gives
    // an empty sprite and +100.
    const Case cases[] = {
        {Place<Game::SpeedCam>("Cam", {0, -50, 0}), "icon_cam", "+100"},
        {Place<Game::ContainerCollectableTrigger>("Parts", {0, -50, 0}), "icon_car", "+100"},
        {Place<Game::MapFragment>("Map", {0, -50, 0}), "icon_map", "+100"},
        {Place<Game::CollectableMoneyObject>("Money", {0, -50, 0}), "icon_money", "+200"},
        {&online, "icon_money", "+500"},
        {nullptr, "", "+100"},
    };
    int plays = 0;
    for (const Case& c : cases) {
        note->OnCollected(c.object);
        EXPECT_EQ(note->icon->sprite(), c.sprite) << c.text;
        EXPECT_EQ(note->successText->text(), c.text);
        EXPECT_EQ(Played(note->successText), ++plays);
    }
}

TEST_F(NotificationCamsTest, ListensWhileEnabledToCollectionsAndTooSlowPasses) {
    Place<Game::CollectableMoneyObject>("Money");
    auto* cam = Place<Game::SpeedCam>("Cam", {0, 1, 20});
    cam->speed = 80.0f;
    GameObject* car = Car<Game::Player>();
    engine.Step();
    // The camera at z 20 lies beyond z 10, so this fast drive stops short of it; the next drive
    // passes the camera at 79.9, just under its 80.
    DriveTo(car, {0, 1, 10}, 200);  // the money pick-up
    EXPECT_EQ(note->successText->text(), "+200");
    EXPECT_EQ(note->icon->sprite(), "icon_money");
    DriveTo(car, {0, 1, 30}, 79.9f);  // too slow for the camera
    EXPECT_EQ(note->failText->text(), "Too slow!\nYou need 80 km/h");
    EXPECT_EQ(Played(note->failText), 1);

    note->SetEnabled(false);
    // The way back from z 30 to 10 passes the camera again, slow enough for a message if the
    // component were listening.
    DriveTo(car, {0, 1, 10}, 50);
    EXPECT_EQ(Played(note->failText), 1) << "not listening while disabled";
    note->SetEnabled(true);
    DriveTo(car, {0, 1, 30}, 50);
    EXPECT_EQ(Played(note->failText), 2);
}

// The driving interface's own banners: each pops up for its clip's length and goes again, and a
// collection of a kind with no icon shows none (not a blank square).
TEST_F(NotificationCamsTest, TheDrivingInterfacesBannersShowForAMomentAndAnEmptyIconIsNotShown) {
    ASSERT_NE(Templates::Instantiate("VehicleCanvas"), nullptr);
    // The template's own component has taken over Instance, so the fixture's banner is no longer
    // the one reached through it.
    NotificationCams* banner = NotificationCams::Instance.get();
    ASSERT_NE(banner, note);
    // Visible here means a screen rectangle with some width. The icon's enabled state is a
    // separate matter and is checked on its own.
    auto shown = [](const Component* c) { return EventSystem::ScreenRect(*c->gameObject()).width > 0.0f; };
    Text* success = banner->successText.get();
    Text* fail = banner->failText.get();
    Image* icon = banner->icon.get();
    EXPECT_FALSE(shown(success));
    EXPECT_FALSE(shown(fail));
    EXPECT_FALSE(icon->enabled()) << "no icon before the first collection";

    banner->OnCollected(Place<Game::CollectableMoneyObject>("Money", {0, -50, 0}));
    EXPECT_TRUE(shown(success));
    EXPECT_TRUE(shown(icon) && icon->isActiveAndEnabled());
    // 1.9 seconds and then 0.15 more stop on either side of the two-second clip.
    engine.RunSeconds(1.9);
    EXPECT_TRUE(shown(success));
    engine.RunSeconds(0.15);
    EXPECT_FALSE(shown(success)) << "gone after its two seconds";
    EXPECT_FALSE(shown(icon));
    EXPECT_EQ(success->text(), "+200") << "the text stays for the next time";

    banner->OnCollected(nullptr);
    EXPECT_TRUE(shown(success));
    EXPECT_EQ(success->text(), "+100");
    EXPECT_FALSE(icon->enabled());

    auto* cam = Place<Game::SpeedCam>("Cam", {0, -50, 0});
    cam->speed = 80.0f;
    banner->OnTooSlow(cam);
    // The +100 banner from above runs out within these 2.4 seconds, while the failure banner is
    // still up; that one is gone by 2.55.
    engine.RunSeconds(2.4);
    EXPECT_TRUE(shown(fail));
    EXPECT_FALSE(shown(success));
    engine.RunSeconds(0.15);
    EXPECT_FALSE(shown(fail));
}

TEST_F(NotificationCamsTest, TheRequiredSpeedIsAWholeNumberInTheCulturesGrouping) {
    auto* cam = Place<Game::SpeedCam>("Cam", {0, -50, 0});
    struct Case {
        const Culture* culture;
        SystemLanguage language;
        float speed;
        const char* text;
    };
    const Case cases[] = {
        {&Culture::EnglishUnitedStates(), SystemLanguage::English, 79.5f, "Too slow!\nYou need 80 km/h"},
        {&Culture::EnglishUnitedStates(), SystemLanguage::English, 1234.4f, "Too slow!\nYou need 1,234 km/h"},
        {&Culture::Russian(), SystemLanguage::Russian, 1234.5f, "Слишком медленно!\nНужно 1\u00A0235 км/ч"},
    };
    for (const Case& c : cases) {
        // Grouping comes from the culture and the wording from the language, so both are set.
        Culture::SetCurrent(*c.culture);
        Localization::Localizator::SetLanguage(c.language);
        cam->speed = c.speed;
        note->OnTooSlow(cam);
        EXPECT_EQ(note->failText->text(), c.text) << c.speed;
    }
}

}  // namespace
}  // namespace cd::test
