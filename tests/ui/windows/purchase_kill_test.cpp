// A purchase is one change of the profile: whatever moment the game is killed at, the stored
// profile holds the payment together with what it bought, or neither.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "platform/io/preferences_store.h"
#include "support/test_support.h"
#include "ui/windows/garage_unlocks.h"
#include "ui/windows/map_city_details.h"
#include "ui/windows/tuning/tuning.h"
#include "ui/windows/unlock_fixture.h"

namespace cd::test {
namespace {

constexpr int kMoney = 50000, kParts = 40, kFragments = 40;

// What the stored profile owes: every purchase below paid from these balances. Car 1 costs 3,000,
// car 2 15 parts, city 1 30 fragments, car 0's engine level 1 300 and its colour 3 250.
struct Books {
    bool stored = false;
    int money = 0, parts = 0, fragments = 0;
    bool car1 = false, car2 = false, city1 = false, engine = false, paint = false;

    static Books Read(const std::filesystem::path& file) {
        Books b;
        std::string text = PreferencesStore(file).GetString("Profile");
        if (text.empty()) return b;
        auto p = nlohmann::json::parse(text);
        b.stored = true;
        b.money = p["money"];
        b.parts = p["cityStorage"]["totalCarCollected"];
        b.fragments = p["cityStorage"]["totalMapCollected"];
        auto record = [](const nlohmann::json& dict, int id) {
            for (size_t i = 0; i < dict["keys"].size(); ++i)
                if (dict["keys"][i] == id) return dict["values"][i];
            return nlohmann::json::object();
        };
        auto& cars = p["carStorage"]["internalDict"];
        b.car1 = record(cars, 1).value("isAvailable", false);
        b.car2 = record(cars, 2).value("isAvailable", false);
        b.engine = record(cars, 0).value("engineLevel", 0) == 1;
        b.paint = record(cars, 0).value("colorId", 0) == 3;
        b.city1 = record(p["cityStorage"]["internalDict"], 1).value("isAvailable", false);
        return b;
    }
    bool Balanced() const {
        return money + 3000 * car1 + 300 * engine + 250 * paint == kMoney && parts + 15 * car2 == kParts &&
               fragments + 30 * city1 == kFragments;
    }
    std::string Describe() const {
        return "money " + std::to_string(money) + " parts " + std::to_string(parts) + " fragments " +
               std::to_string(fragments) + " car1 " + std::to_string(car1) + " car2 " + std::to_string(car2) +
               " city1 " + std::to_string(city1) + " engine " + std::to_string(engine) + " paint " +
               std::to_string(paint);
    }
};

class PurchaseKill : public UnlockTest {
public:
    // Every balance back to the start and nothing bought, as one change.
    static void Reset() {
        auto& p = Profile();
        for (int car : {1, 2}) p.CarStorage()[car].SetIsAvailable(false);
        p.CarStorage()[0].SetEngineLevel(0);
        p.CarStorage()[0].SetColorId(-1);
        p.CityStorage()[1].SetIsAvailable(false);
        p.CityStorage().SetTotalCarCount(kParts);
        p.CityStorage().SetTotalMapCount(kFragments);
        p.SetMoney(kMoney);
    }
    void BuyCar(int car, const char* option) {
        UI::Windows::Garage& garage = Garage();
        garage.ShowCar(car);
        auto* unlocks = At(std::string(kGarage) + "/Select")->GetComponent<UI::Windows::GarageUnlocks>();
        std::string(option) == "Cash" ? unlocks->BuyWithCash() : unlocks->BuyWithCollectables();
    }
    void BuyCity() {
        Window::ShowWindow(UI::Windows::WindowType::Map);
        auto* details = At("MenuCanvas/Windows/Map/Details")->GetComponent<UI::Windows::MapCityDetails>();
        details->Show(1);
        details->BuyWithCollectables();
    }
    void TuneCar0() {
        UI::Windows::Garage& garage = Garage();
        garage.ShowCar(0);
        garage.Tuning();
        auto* tuning = At(std::string(kGarage) + "/Tuning")->GetComponent<UI::Windows::Tuning::Tuning>();
        tuning->pageScroller->GoToPage(1);
        tuning->AddToReceipt();
        tuning->SelectColor(3);
        tuning->tabController.SelectTab(3);
        tuning->AddToReceipt();
        tuning->Apply();
        garage.CancelTuning();
    }

protected:
    // A child process playing on a store in `file` from the balances; it never returns.
    static pid_t Child(const std::filesystem::path& file, const std::function<void()>& play) {
        pid_t child = fork();
        if (child == 0) {
            Preferences::Use(std::make_shared<PreferencesStore>(file));
            Reset();
            play();
            _exit(3);
        }
        return child;
    }
    // Waits for a child that should end by SIGKILL and reads the books it left on disk.
    static Books Killed(pid_t child, const std::filesystem::path& file) {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        return Books::Read(file);
    }

    using Window = UI::Windows::Window;
};

// Killed as soon as the first write of each purchase is on disk: the moment a payment saved on its
// own would have been there without what it paid for.
TEST_F(PurchaseKill, TheFirstWriteOfAPurchaseHoldsThePaymentAndWhatItBought) {
    struct Case {
        const char* name;
        std::function<void(PurchaseKill&)> buy;
        std::function<bool(const Books&)> bought;
    };
    for (const Case& c : {
             Case{"car with money", [](PurchaseKill& t) { t.BuyCar(1, "Cash"); },
                  [](const Books& b) { return b.car1; }},
             Case{"car with parts", [](PurchaseKill& t) { t.BuyCar(2, "Parts"); },
                  [](const Books& b) { return b.car2; }},
             Case{"city with fragments", [](PurchaseKill& t) { t.BuyCity(); }, [](const Books& b) { return b.city1; }},
             Case{"tuning", [](PurchaseKill& t) { t.TuneCar0(); }, [](const Books& b) { return b.engine && b.paint; }},
         }) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        pid_t child = Child(dir / "prefs.json", [&] {
            Preferences::WaitForWrites();
            Profile().OnChange.SubscribeUnowned([] {
                Preferences::WaitForWrites();
                raise(SIGKILL);
            });
            c.buy(*this);
            Preferences::WaitForWrites();
            raise(SIGKILL);
        });
        Books b = Killed(child, dir / "prefs.json");
        ASSERT_TRUE(b.stored);
        EXPECT_TRUE(b.Balanced()) << b.Describe();
        EXPECT_TRUE(c.bought(b)) << "the purchase's first write carries it: " << b.Describe();
    }
}

// Killed at moments spread over a stream of purchases, each round starting again from the
// balances: the books on disk always balance.
TEST_F(PurchaseKill, AtAnyMomentTheStoredBooksBalance) {
    std::mt19937 random(20240501);
    std::uniform_int_distribution<int> wait(5, 250);
    int bought = 0;
    for (int round = 0; round < 12; ++round) {
        TempDir dir;
        pid_t child = Child(dir / "prefs.json", [&] {
            for (;;) {
                BuyCar(1, "Cash");
                BuyCar(2, "Parts");
                BuyCity();
                TuneCar0();
                engine.Step();
                Reset();
            }
        });
        ASSERT_GE(child, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(random)));
        kill(child, SIGKILL);
        Books b = Killed(child, dir / "prefs.json");
        if (!b.stored) continue;
        EXPECT_TRUE(b.Balanced()) << "round " << round << ": " << b.Describe();
        bought += b.car1 + b.car2 + b.city1 + b.engine;
    }
    EXPECT_GT(bought, 0) << "some kills came after a purchase";
}

}  // namespace
}  // namespace cd::test
