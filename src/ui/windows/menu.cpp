/*
 * Shows the garage first, sets mode selection as the next window and schedules the removal of the
 * loading window.
 */
#include "ui/windows/menu.h"

#include "game/game_data.h"
#include "platform/core/component_registry.h"
#include "scene_flow/scene_loader.h"
#include "ui/windows/window.h"

namespace UI::Windows {

CD_REGISTER_COMPONENT(Menu);

void Menu::Start() {
    Window::ShowWindow(WindowType::Garage);
    ::Game::GameData::SetNextWindow(WindowType::ModeSelection);
    Invoke([] { ::Game::SceneLoader::HideLoadingWindow(); }, kHideLoadingSeconds);
}

}  // namespace UI::Windows
