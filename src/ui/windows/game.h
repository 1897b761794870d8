#pragma once

#include <vector>

#include "platform/core/routine.h"
#include "platform/core/static_ref.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "ui/windows/window.h"

namespace Game {
class CollectableObject;
}

namespace UI::Windows {

// The window of free ride and online play: money and the current city's collection counts (the
// room's players online), the pause overlay with its choice of menu destinations and the exit
// confirmation, and the play-time reports. Its scene objects come with the free-ride interface.
class Game : public Window {
public:
    static inline cd::StaticRef<Game> Instance;

    // Scene-configured.
    cd::Ref<cd::Text> cash;
    cd::Ref<cd::Text> cams;
    cd::Ref<cd::Text> cars;
    cd::Ref<cd::Text> maps;
    cd::Ref<cd::Text> players;
    cd::Ref<cd::GameObject> pausePanel;
    cd::Ref<cd::GameObject> exitIcons;
    cd::Ref<cd::GameObject> exitPanel;
    std::vector<cd::Ref<cd::Button>> exitButtons;
    std::vector<UI::Windows::WindowType> windowTypes;  // the destination of each exit button
    cd::Ref<cd::Image> exitImage;

    UI::Windows::WindowType WindowType() const override { return UI::Windows::WindowType::Game; }

    // Money and "collected/total" of cameras, car parts and map fragments; the argument is unused.
    void UpdateStats(::Game::CollectableObject* collectableObject = nullptr);
    void UpdatePlayersCountText(int playerCount, int maxPlayers);

    // Bound to the overlay's buttons.
    void OnMenuClicked();
    void Pause();
    void UnPause();
    void Back();
    void Exit(cd::Button* sender);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        Window::Reflect(v);
        v("cash", cash);
        v("cams", cams);
        v("cars", cars);
        v("maps", maps);
        v("players", players);
        v("pausePanel", pausePanel);
        v("exitIcons", exitIcons);
        v("exitPanel", exitPanel);
        v("exitButtons", exitButtons);
        v("windowTypes", windowTypes);
        v("exitImage", exitImage);
    }

protected:
    void OnShow() override {}
    void OnHide() override {}

private:
    cd::Routine AnalyticsPlaytime();
};

}  // namespace UI::Windows
