/*
 * Checks the shop pop-up, which is shown and hidden through static calls and reports hiding
 * through OnHide, first on a bare object and then in the menu. The shop window is tested for
 * reading the map total again on each showing.
 */
#include <gtest/gtest.h>

#include "ui/windows/menu_fixture.h"
#include "ui/windows/shop/shop_pop_up.h"
#include "ui/windows/shop/shop_window.h"

namespace cd::test {
namespace {

using UI::Windows::Shop::ShopPopUp;

TEST(ShopPopUpAlone, HideRaisesOnHideWithNoPopUpAndShowDoesNothingWhileItsObjectIsOff) {
    Engine engine;
    int hidden = 0;
    ShopPopUp::OnHide.SubscribeUnowned([&] { ++hidden; });
    ShopPopUp::Hide();
    EXPECT_EQ(hidden, 1) << "waiting listeners still hear of it";

    GameObject* go = GameObject::Create("PopUp");
    auto* canvas = go->AddComponent<Canvas>();
    // Starts disabled, so that an enabled canvas would give away a Show that should have done
    // nothing.
    canvas->SetEnabled(false);
    go->AddComponent<ShopPopUp>();
    go->SetActive(false);
    ShopPopUp::Show();
    EXPECT_FALSE(canvas->enabled());
    go->SetActive(true);
    ShopPopUp::Show();
    EXPECT_TRUE(ShopPopUp::IsShown());
}

class ShopInMenu : public MenuTest {};

TEST_F(ShopInMenu, TheCloseButtonHidesThePopUpAndTheShopRefreshesItsPanelOnEveryVisit) {
    LoadMenu();
    int hidden = 0;
    ShopPopUp::OnHide.SubscribeUnowned([&] { ++hidden; });
    ShopPopUp::Show();
    EXPECT_TRUE(ShopPopUp::IsShown());
    EXPECT_TRUE(At("ShopPopUp/Panel/Close")->GetComponent<Button>()->Click());
    EXPECT_FALSE(ShopPopUp::IsShown());
    EXPECT_EQ(hidden, 1);

    UI::Windows::Window::ShowWindow(UI::Windows::WindowType::Shop);
    EXPECT_EQ(TextAt("MenuCanvas/Windows/Shop/Profile/Maps"), "0/90");
    // The total changes while the shop is open; showing the window again brings it to the panel.
    // The count may exceed the 90.
    Profile().CityStorage().SetTotalMapCount(1234);
    UI::Windows::Window::ShowWindow(UI::Windows::WindowType::Shop);
    EXPECT_EQ(TextAt("MenuCanvas/Windows/Shop/Profile/Maps"), "1,234/90");
}

}  // namespace
}  // namespace cd::test
