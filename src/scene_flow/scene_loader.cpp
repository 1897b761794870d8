/*
 * Switches scenes for the whole game through one surviving instance. LoadMenu, ReloadScene and
 * Load all go through StartLoad, whose completion callback restores the menu's sound, asks for age
 * consent if needed and hides the loading window. Awake settles which instance survives; Start
 * then sets language, adverts and device options before it opens the menu.
 */
#include "scene_flow/scene_loader.h"

#include "platform/audio/audio_listener.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/io/preferences.h"
#include "scene_flow/session_data.h"
#include "ads/ads_controller.h"
#include "localization/localizator.h"
#include "platform/device/device.h"
#include "ui/windows/loading.h"

namespace Game {

void SceneLoader::StartLoad(const std::string& sceneName, bool menu) {
    auto op = cd::SceneManager::LoadSceneAsync(sceneName, cd::LoadSceneMode::Single);
    if (!op) {
        // The name came from configuration or a scene field and names no scene: the current scene
        // stays, and a loading window shown for this load must not cover it for ever.
        cd::Log::Errorf("SceneLoader: can't load scene '{}'", sceneName);
        HideLoadingWindow();
        return;
    }
    // Runs after StartLoad has returned, so menu is captured by value and the panel is reached
    // through _instance. A failed load is logged and still hides the window.
    op->OnCompleted([menu](cd::AsyncOperation& done) {
        if (!done.error().empty()) cd::Log::Errorf("SceneLoader: scene load failed: {}", done.error());
        // A race or city left for the menu paused the audio on its way out; the menu has sound.
        if (menu) cd::AudioListener::SetPause(false);
        if (menu && !cd::Preferences::GetBool("AgeConsentAsked", false)) {
            if (_instance && _instance->ageConsentPanel) _instance->ageConsentPanel->SetActive(true);
        }
        HideLoadingWindow();
    });
}

void SceneLoader::LoadMenu() { StartLoad(MenuScene, true); }

void SceneLoader::ReloadScene() {
    cd::Scene* active = cd::SceneManager::GetActiveScene();
    if (!active) {
        cd::Log::Error("SceneLoader: there is no active scene to reload");
        return;
    }
    StartLoad(active->name(), false);
}

void SceneLoader::Load(const std::string& sceneName) {
    // Cleared before the load starts, so the new scene does not take this run for an online one.
    if (SessionData::Instance) SessionData::Instance->Multiplayer = false;
    ShowLoadingWindow();
    StartLoad(sceneName, false);
}

void SceneLoader::ShowLoadingWindow() {
    if (_instance && _instance->loadingWindow) _instance->loadingWindow->Show();
}

void SceneLoader::HideLoadingWindow() {
    if (_instance && _instance->loadingWindow) _instance->loadingWindow->Hide();
}

// Also called by Start without the panel. Storing AgeConsentAsked keeps later menu loads from
// showing the question again, and the answer is stored before the adverts start.
void SceneLoader::AgeConsentPanelAnswer(bool answer) {
    if (ageConsentPanel) ageConsentPanel->SetActive(false);
    cd::Preferences::SetBool("AgeConsentAsked", true);
    cd::Preferences::SetBool("AgeConsent", answer);
    if (AdsController::Instance) AdsController::Instance->Init();
}

void SceneLoader::Awake() {
    // One boot object for the whole run: a start-up scene loaded again brings a second one.
    if (_instance && _instance.get() != this) {
        // Start may still be called on the object being destroyed; the flag keeps it from binding
        // buttons and loading the menu a second time.
        duplicate_ = true;
        cd::Destroy(gameObject());
        return;
    }
    cd::SceneManager::DontDestroyOnLoad(gameObject());
    _instance = this;
}

void SceneLoader::Start() {
    if (duplicate_) return;
    _instance = this;
    if (!loadingWindow) loadingWindow = GetComponentInChildren<UI::Windows::Loading>(true);
    if (ageYesButton) ageYesButton->onClick.Subscribe(this, [this] { AgeConsentPanelAnswer(true); });
    if (ageNoButton) ageNoButton->onClick.Subscribe(this, [this] { AgeConsentPanelAnswer(false); });
    if (ageConsentPanel && ageConsentPanel->activeSelf()) ageConsentPanel->SetActive(false);

    using Localization::Localizator;
    if (cd::Device::GetSystemLanguage() == cd::SystemLanguage::Russian) {
        // Stores the answer before LoadMenu below, so its callback finds the question settled and
        // leaves the panel hidden.
        AgeConsentPanelAnswer(true);
        Localizator::SetLanguage(cd::SystemLanguage::Russian);
    } else {
        Localizator::SetLanguage(cd::SystemLanguage::English);
        // With no answer stored yet, the adverts wait for AgeConsentPanelAnswer to start them.
        if (cd::Preferences::GetBool("AgeConsentAsked", false) && AdsController::Instance) AdsController::Instance->Init();
    }
    cd::Device::SetSleepTimeout(cd::SleepTimeout::NeverSleep);
    cd::Device::SetTargetFrameRate(60);
    LoadMenu();
}

CD_REGISTER_COMPONENT(SceneLoader);

}  // namespace Game
