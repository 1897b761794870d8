#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ads_controller.h"
#include "platform/core/wall_clock.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics.h"
#include "platform/ui/event_system.h"
#include "ui/windows/garage.h"
#include "ui/windows/menu_fixture.h"
#include "ui/windows/shop/shop_pop_up.h"

namespace cd::test {

// The menu as the player finds it, with the advertising service running (videos of one second),
// analytics kept in memory and the UTC clock standing still until a test moves it.
class UnlockTest : public MenuTest {
protected:
    static constexpr const char* kGarage = "MenuCanvas/Windows/Garage";

    void SetUp() override {
        MenuTest::SetUp();
        Analytics::UseMemory();
        Analytics::ClearRecorded();
        ads.startSeconds = 0;
        ads.rewardedSeconds = 1;
        AdService::Configure(ads);
        WallClock::SetFake(std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + std::chrono::hours{12});
        LoadMenu();
        GameObject::Create("Ads")->AddComponent<AdsController>()->Init();
        engine.Step();
    }
    void TearDown() override {
        WallClock::UseReal();
        MenuTest::TearDown();
    }

    // A tap where the object is drawn, as the player's finger lands; true when a button took it.
    static bool Tap(const std::string& path) {
        GameObject* go = At(path);
        return go && EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*go))).clicked;
    }
    // Lets a rewarded video that was asked for run to its end.
    void WatchToTheEnd() { engine.RunSeconds(ads.rewardedSeconds + 0.1); }

    static std::vector<std::string> Events() {
        std::vector<std::string> names;
        for (auto& e : Analytics::Recorded()) names.push_back(e.name);
        return names;
    }
    // The profile as it stands in the preferences store.
    static nlohmann::json Stored() {
        std::string text = Preferences::GetString("Profile");
        return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
    }
    static nlohmann::json StoredCar(int id) { return StoredRecord("carStorage", id); }
    static nlohmann::json StoredCity(int id) { return StoredRecord("cityStorage", id); }

    static UI::Windows::Garage& Garage() {
        return *static_cast<UI::Windows::Garage*>(UI::Windows::Window::ShowWindow(UI::Windows::WindowType::Garage));
    }
    static bool Shown(const std::string& path) { return At(path)->activeInHierarchy(); }

    AdServiceSettings ads;

private:
    static nlohmann::json StoredRecord(const char* storage, int id) {
        nlohmann::json s = Stored();
        if (s.is_null()) return {};
        auto& dict = s[storage]["internalDict"];
        for (size_t i = 0; i < dict["keys"].size(); ++i)
            if (dict["keys"][i] == id) return dict["values"][i];
        return {};
    }
};

}  // namespace cd::test
