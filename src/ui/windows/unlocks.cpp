/*
 * Builds the texts and event names for unlocking by money or videos, and lets a view redraw itself
 * once the shop pop-up is hidden.
 */
#include "ui/windows/unlocks.h"

#include <fmt/format.h>

#include <memory>

#include "game/game_data.h"
#include "platform/device/culture.h"
#include "ui/windows/shop/shop_pop_up.h"

namespace UI::Windows::Unlocks {

std::string RewardsCostText(int watched, int needed) {
    return std::to_string(watched) + "/" + cd::Culture::Current().Format(needed, "N0");
}

std::string CarRentedEvent(int carId) { return fmt::format("Car {}: BuyWithRewards", carId); }
std::string CityRentedEvent(int cityId) { return fmt::format("FreeRide map {}: BuyWithRewards", cityId); }

std::string CostText(int cost) { return cd::Culture::Current().Format(cost, "N0"); }

// Whole seconds are split into fields, so 3725 seconds left gives "01:02:05"; the hours wrap at
// 24.
std::string CountdownText(const Utils::Timer& timer) {
    if (!timer.IsActive()) return {};
    auto left = std::chrono::duration_cast<std::chrono::seconds>(*timer.Remaining()).count();
    return fmt::format("{:02}:{:02}:{:02}", left / 3600 % 24, left / 60 % 60, left % 60);
}

void RaiseProfileChange() { ::Game::GameData::CurrentProfile().OnChange.Invoke(); }

void ShowShopPopUp(cd::Component* owner, std::function<void()> redraw) {
    using Shop::ShopPopUp;
    // The handler needs its own subscription id, which exists only once Subscribe returns, so it
    // shares this cell, filled just afterwards.
    auto id = std::make_shared<cd::SubscriptionId>(0);
    *id = ShopPopUp::OnHide.Subscribe(owner, [id, redraw = std::move(redraw)] {
        ShopPopUp::OnHide.Unsubscribe(*id);
        redraw();
    });
    ShopPopUp::Show();
}

}  // namespace UI::Windows::Unlocks
