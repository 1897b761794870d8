/*
 * Plays the garage's tuning panel by taps and follows a purchase from choice to stored profile. A
 * page or colour is chosen, Add puts its price on the receipt, and Apply takes the total from the
 * money, updates the car, records an event and empties the receipt. Tests set the money just
 * before Apply, since the outcome depends on the balance at that moment. The panel keeps its
 * receipt and preview between taps, so the order of steps within a test matters. One test stands
 * apart and builds bare text objects to check how a group of labels shares one font size.
 */
#include "ui/windows/tuning/tuning.h"

#include <gtest/gtest.h>

#include <string>

#include "configs/car_data.h"
#include "platform/render/material.h"
#include "ui/windows/tuning/color_picker_button.h"
#include "ui/windows/tuning/font_size_regulator.h"
#include "ui/windows/unlock_fixture.h"

namespace cd::test {
namespace {

using UI::Windows::Tuning::Tuning;

// The tuning panel of the game's garage, opened on a bought car 1 (engine prices 0, 450, 900, ...,
// colours priced 0, 125, 0, 300, 300, 300; it comes in colour 2).
class TuningTest : public UnlockTest {
protected:
    static constexpr const char* kTuning = "MenuCanvas/Windows/Garage/Tuning";

    // Runs after the base set-up, which loads the menu that the garage belongs to.
    void SetUp() override {
        UnlockTest::SetUp();
        Open(1);
    }
    // Marks the car as bought, shows it and enters tuning, then runs a frame before the panel is
    // looked up. A test may call it again to move to another car, which also refreshes the tuning
    // pointer.
    void Open(int car) {
        Profile().CarStorage()[car].SetIsAvailable(true);
        UI::Windows::Garage& garage = Garage();
        garage.ShowCar(car);
        garage.Tuning();
        engine.Step();
        tuning = At(kTuning)->GetComponent<Tuning>();
    }
    // Asks whether the text can really be seen in the current draw order. Shown only asks whether
    // an object is active, which would not tell a page shrunk to nothing from a visible one.
    static bool ShownIn(const std::string& path) {
        std::vector<Graphic*> order = EventSystem::DrawOrder();
        auto* text = At(std::string(kTuning) + "/" + path)->GetComponent<Text>();
        return EventSystem::IsVisible(*text, order);
    }
    static std::string Line(const char* name) { return TextAt(std::string(kTuning) + "/Receipt/" + name); }
    bool TapIn(const std::string& path) { return Tap(std::string(kTuning) + "/" + path); }
    // Runs a frame after the move, so that taps and checks meet the pager in its new position.
    void OnPage(int page) {
        tuning->pageScroller->GoToPage(page);
        engine.Step();
    }
    // The colour the model on display is painted in.
    static Color Paint(int car) { return Material::Find("materials/car_" + std::to_string(car) + "_paint")->color(); }
    static Color ColourOf(int car, int colour) { return Profile().CarStorage()[car].CarData()->GetColor(colour); }

    Tuning* tuning = nullptr;
};

TEST_F(TuningTest, OnlyTheLevelRightAboveTheCarsGoesOnTheReceipt) {
    struct Case {
        int page;
        const char* engineLine;
    };
    // Car 1 has engine level 0, so page 2 skips a level and page 0 is already owned, and neither
    // adds a cost. Page 1 comes last because its 450 must still be on the receipt for the Apply
    // below.
    for (const Case& c : {Case{2, "0.00"}, Case{0, "0.00"}, Case{1, "450.00"}}) {
        tuning->ResetReceipt();
        OnPage(c.page);
        EXPECT_TRUE(TapIn("Add"));
        EXPECT_EQ(Line("Engine"), c.engineLine) << "page " << c.page;
        EXPECT_EQ(Line("Total"), c.engineLine);
    }
    // 1000 less the 450 on the receipt leaves the 550 checked below.
    Profile().SetMoney(1000);
    EXPECT_TRUE(TapIn("Apply"));
    EXPECT_EQ(Profile().CarStorage()[1].EngineLevel(), 1);
    EXPECT_EQ(Profile().Money(), 550);
    EXPECT_EQ(Line("Total"), "0.00") << "the receipt is empty again";
    EXPECT_EQ(StoredCar(1)["engineLevel"], 1);
    EXPECT_EQ(Stored()["money"], 550);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Car 1: ApplyTuning"}));

    OnPage(2);
    EXPECT_TRUE(TapIn("Add"));
    EXPECT_EQ(Line("Engine"), "900.00") << "now level 2 is the next one";
}

// Leaving the garage while tuning car 1 and coming back shows the profile's car 0 in the browsing
// view: the receipt for car 1 is gone and nothing of it can be applied to either car.
TEST_F(TuningTest, ComingBackToTheGarageClosesTheTuningAndEmptiesItsReceipt) {
    // More than the 750 on the receipt, so a leftover receipt could be paid for and would show up
    // in the balance.
    Profile().SetMoney(1000);
    OnPage(1);
    ASSERT_TRUE(TapIn("Add"));
    ASSERT_TRUE(TapIn("Tabs/Paint"));
    ASSERT_TRUE(TapIn("Colors/Color3"));
    ASSERT_TRUE(TapIn("Add"));
    // Engine level 1 at 450 plus colour 3 at 300.
    ASSERT_EQ(Line("Total"), "750.00");
    ASSERT_EQ(Paint(1), ColourOf(1, 3)) << "previewed";
    UI::Windows::Window::ShowWindow(UI::Windows::WindowType::Settings);
    engine.Step();
    UI::Windows::Garage& garage = Garage();
    engine.Step();
    EXPECT_EQ(garage.Index(), 0) << "the profile's car";
    EXPECT_FALSE(Shown(kTuning)) << "the browsing view, not the tuning panel";
    EXPECT_TRUE(Shown(std::string(kGarage) + "/Select"));
    EXPECT_EQ(Line("Total"), "0.00") << "the receipt for car 1 is gone";
    EXPECT_EQ(Paint(1), ColourOf(1, 2)) << "car 1's model is back in its applied colour";

    garage.Tuning();
    engine.Step();
    // The panel now works on car 0, and Apply is tapped with an empty receipt to show that neither
    // car changes.
    EXPECT_EQ(tuning->car, 0);
    EXPECT_EQ(Line("Total"), "0.00");
    EXPECT_TRUE(TapIn("Apply"));
    EXPECT_EQ(Profile().Money(), 1000) << "nothing paid";
    EXPECT_EQ(Profile().CarStorage()[1].EngineLevel(), 0);
    EXPECT_EQ(Profile().CarStorage()[1].ColorId(), 2);
    EXPECT_EQ(Profile().CarStorage()[0].EngineLevel(), 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(TuningTest, TheLevelLabelsNameTheKindAndOwnedLevelsReadGreen) {
    // Level 1 owned means pages 0 and 1 read green and pages 2 to 4 white.
    Profile().CarStorage()[1].SetGearsLevel(1);
    EXPECT_TRUE(TapIn("Tabs/Transmission"));
    for (int p = 0; p < 5; ++p) {
        Text* label = tuning->levelTexts[p].get();
        EXPECT_EQ(label->text(), "Level " + std::to_string(p + 1) + " transmission");
        EXPECT_EQ(label->color(), p <= 1 ? colors::green : colors::white) << p;
    }
    EXPECT_TRUE(TapIn("Tabs/Paint"));
    // The paint tab has no kind to name, so the label ends after the space, and even page 0 is
    // white.
    EXPECT_EQ(tuning->levelTexts[0]->text(), "Level 1 ");
    EXPECT_EQ(tuning->levelTexts[0]->color(), colors::white);
    EXPECT_TRUE(Shown(std::string(kTuning) + "/Colors")) << "the colour tab's own page";
}

TEST_F(TuningTest, AColourIsPreviewedAtOnceAndCostsItsPriceUnlessItIsTheAppliedOne) {
    EXPECT_EQ(Paint(1), ColourOf(1, 2)) << "the model comes in the applied colour";
    EXPECT_TRUE(TapIn("Tabs/Paint"));
    EXPECT_TRUE(TapIn("Colors/Color2"));
    EXPECT_TRUE(TapIn("Add"));
    EXPECT_EQ(Line("Color"), "0.00");
    EXPECT_TRUE(TapIn("Colors/Color3"));
    EXPECT_EQ(Paint(1), ColourOf(1, 3)) << "previewed";
    EXPECT_TRUE(Shown(std::string(kTuning) + "/Colors/Color3/Border"));
    EXPECT_FALSE(Shown(std::string(kTuning) + "/Colors/Color2/Border"));
    EXPECT_TRUE(Shown(std::string(kTuning) + "/Colors/Color2/Check")) << "still the applied one";
    EXPECT_EQ(Line("Color"), "0.00") << "not on the receipt until added";
    EXPECT_TRUE(TapIn("Add"));
    EXPECT_EQ(Line("Color"), "300.00");
    EXPECT_EQ(Profile().CarStorage()[1].ColorId(), 2) << "applied only by Apply";

    EXPECT_TRUE(TapIn("Back"));
    EXPECT_TRUE(Tap("MenuCanvas/Windows/Garage/Select/Active/Tuning"));
    EXPECT_EQ(Paint(1), ColourOf(1, 2)) << "opening the panel again restores the applied colour";
}

TEST_F(TuningTest, AColourPricedNothingCanBeAppliedButAnEmptyReceiptChangesNothing) {
    // The whole stored text is compared, so a change to any field of the profile would be noticed.
    std::string before = Preferences::GetString("Profile");
    EXPECT_TRUE(TapIn("Apply"));
    EXPECT_EQ(Preferences::GetString("Profile"), before) << "nothing to apply: no save";
    EXPECT_TRUE(Events().empty());

    // The profile is changed directly here, so the panel is shown again to start from colour 3.
    Profile().CarStorage()[1].SetColorId(3);
    tuning->Show(1);
    // With no money at all, a total of 0.00 can still be paid. What separates this from the empty
    // receipt above is that a colour has been added.
    Profile().SetMoney(0);
    TapIn("Tabs/Paint");
    EXPECT_TRUE(TapIn("Colors/Color0"));
    EXPECT_TRUE(TapIn("Add"));
    EXPECT_EQ(Line("Total"), "0.00");
    EXPECT_TRUE(TapIn("Apply"));
    EXPECT_EQ(Profile().CarStorage()[1].ColorId(), 0) << "back to a free colour";
    EXPECT_EQ(StoredCar(1)["colorId"], 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Car 1: ApplyTuning"}));
}

TEST_F(TuningTest, OnlyThePageAtTheMiddleOfThePagerStandsFullSize) {
    OnPage(2);
    auto pages = tuning->pageScroller->pages();
    ASSERT_EQ(pages.size(), 5u);
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_FLOAT_EQ(pages[p]->transform()->localScale().x, p == 2 ? 1.0f : 0.0f) << p;
    EXPECT_TRUE(ShownIn("Levels/Content/Level2/Label"));
    EXPECT_FALSE(ShownIn("Levels/Content/Level1/Label")) << "shrunk to nothing";
}

TEST(FontSizeRegulator, AGroupOfBestFitTextsTakesTheSmallestSizeAnyOfThemFitsAt) {
    // A plain test without the fixture, so it needs an engine of its own before any object is
    // created.
    Engine engine;
    Log::SetConsoleEnabled(false);
    GameObject* tabs = GameObject::Create("Tabs");
    auto* regulator = tabs->AddComponent<UI::Windows::Tuning::FontSizeRegulator>();
    std::vector<Text*> labels;
    for (const char* label : {"Engine", "Transmission and gearbox", "Paint"}) {
        GameObject* go = GameObject::Create(label, tabs);
        // All labels get the same box, so only the length of the text decides the size that fits.
        go->AddComponent<RectTransform>()->SetSize({220, 60});
        auto* text = go->AddComponent<Text>();
        text->SetText(label);
        text->SetBestFit(true);
        text->SetMinSize(10);
        text->SetMaxSize(32);
        labels.push_back(text);
        regulator->texts.emplace_back(text);
    }
    // Measured before any frame runs, while each label still picks its own size. The longest text
    // fits only at a smaller one, which the whole group must then take.
    int longest = labels[1]->fontSizeUsed();
    ASSERT_LT(longest, labels[0]->fontSizeUsed());
    engine.RunFrames(3);
    for (Text* t : labels) {
        EXPECT_EQ(t->maxSize(), longest) << t->text();
        EXPECT_EQ(t->fontSizeUsed(), longest) << t->text();
    }
    // The console setting outlives this test, so it is switched back on.
    Log::SetConsoleEnabled(true);
}

TEST_F(TuningTest, ReceiptCostsShowDigitGroupsAndTwoDecimals) {
    // With level 1 owned, page 2 is the next level and can go on the receipt, at a price high
    // enough to need a digit group.
    Profile().CarStorage()[3].SetEngineLevel(1);
    Open(3);
    OnPage(2);
    TapIn("Add");
    EXPECT_EQ(Line("Engine"), "1,500.00");
    EXPECT_EQ(Line("Transmission"), "0.00");
}

TEST_F(TuningTest, MoneyShortOpensTheShopAndKeepsTheReceiptAndExactlyEnoughLeavesNothing) {
    using UI::Windows::Shop::ShopPopUp;
    OnPage(1);
    TapIn("Add");
    TapIn("Tabs/Paint");
    TapIn("Colors/Color4");
    TapIn("Add");
    EXPECT_EQ(Line("Total"), "750.00");
    // One short of 450 + 300. The tap still counts as clicked because the button took it, though
    // nothing is bought.
    Profile().SetMoney(749);
    EXPECT_TRUE(TapIn("Apply"));
    EXPECT_TRUE(ShopPopUp::IsShown());
    // With no listener left on the pop-up, closing it cannot set off the purchase by itself, so
    // Apply has to be tapped again.
    EXPECT_EQ(ShopPopUp::OnHide.ListenerCount(), 0u) << "the panel does not wait for the pop-up";
    EXPECT_EQ(Profile().CarStorage()[1].EngineLevel(), 0);
    Tap("ShopPopUp/Panel/Close");
    EXPECT_EQ(Line("Total"), "750.00") << "the receipt stays";

    // The balance equals the total, which is enough, and the receipt kept from before is paid
    // without adding anything again.
    Profile().SetMoney(750);
    EXPECT_TRUE(TapIn("Apply"));
    EXPECT_EQ(Profile().Money(), 0);
    EXPECT_EQ(StoredCar(1)["engineLevel"], 1);
    EXPECT_EQ(StoredCar(1)["colorId"], 4);
    EXPECT_EQ(Stored()["money"], 0);
}

}  // namespace
}  // namespace cd::test
