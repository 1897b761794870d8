/*
 * Compares the active scene's name with the menu's; having no active scene counts as not in menu.
 */
#include "app/menu_wait.h"

#include "platform/core/scene_manager.h"
#include "scene_flow/scene_loader.h"

namespace cd::app {

bool MenuWait::InMenu() {
    Scene* active = SceneManager::GetActiveScene();
    return active && active->name() == Game::SceneLoader::MenuScene;
}

}  // namespace cd::app
