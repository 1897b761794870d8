// Fuzz target for the stored profile: any text under "Profile" must load without a crash, the
// fast reader must agree with the DOM reader on every text, and what is written must read back
// to the same text. Built and run by scripts/fuzz-profile.sh.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/player_profile.h"
#include "platform/core/json_fast_reader.h"
#include "platform/core/json_writer.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"
#include "platform/core/wall_clock.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& a, const std::string& b) {
    std::fprintf(stderr, "%s\n--- one:\n%s\n--- other:\n%s\n", what, a.c_str(), b.c_str());
    __builtin_trap();
}

template <class Read>
bool TryRead(std::string_view text, Game::PlayerProfile& p, Read read) {
    try {
        read(text, p);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// What the game does with a profile it has read: every accessor the other parts use.
void Exercise(Game::PlayerProfile& p) {
    auto& cities = p.CityStorage();
    for (int id : cities.InternalDict().Keys()) {
        Game::City& c = cities[id];
        (void)c.IsAvailable();
        (void)(c.MapCollected() + c.CamsCollected() + c.CarCollected() + c.MoneyCollected());
        auto& t = c.RewardsTimer();
        (void)t.Remaining();
        (void)t.Elapsed();
        (void)t.Progress();
    }
    auto& cars = p.CarStorage();
    for (int id : cars.InternalDict().Keys()) {
        Game::Car& c = cars[id];
        (void)c.IsAvailable();
        (void)c.ColorId();
        (void)c.RewardsTimer().Progress();
    }
    (void)cities.CurrentUnlockedCitiesCount();
    (void)cars.CurrentUnlockedCarsCount();
    p.CurrentCar();
    p.CurrentCity().MapCollectedArr();
    p.AddMoney(500);
    cities.AddTotalMapCount(1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cd::Log::SetConsoleEnabled(false);
    cd::Resources::SetRoot(CITYDRIVE_FUZZ_RESOURCES);
    cd::WallClock::SetFake(std::chrono::sys_days{std::chrono::year{2024} / 3 / 10});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Game::PlayerProfile fast, dom;
    bool fastOk = TryRead(text, fast, [](std::string_view t, Game::PlayerProfile& p) { cd::FromJsonFast(t, p); });
    bool domOk = TryRead(text, dom, [](std::string_view t, Game::PlayerProfile& p) { cd::FromJson(t, p); });
    if (fastOk != domOk)
        Fail(fastOk ? "only the fast reader took the text" : "only the DOM reader took the text", std::string(text),
             "");
    if (!fastOk) return 0;

    std::string a = cd::ToJson(fast);
    std::string b = cd::ToJson(dom);
    if (a != b) Fail("the readers disagree", a, b);

    Game::PlayerProfile again;
    cd::FromJsonFast(a, again);
    std::string c = cd::ToJson(again);
    if (c != a) Fail("a written profile does not read back to itself", a, c);

    Exercise(fast);
    std::string after = cd::ToJson(fast);
    Game::PlayerProfile reread;
    cd::FromJsonFast(after, reread);
    if (cd::ToJson(reread) != after) Fail("a used profile does not read back to itself", after, cd::ToJson(reread));
    return 0;
}
