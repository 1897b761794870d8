#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/static_ref.h"
#include "platform/ui/button.h"

namespace UI::Windows {
class Loading;
}

namespace Game {

// The one place that switches scenes. Lives on the surviving boot object of the start-up scene
// with the loading window and the age panel among its children.
class SceneLoader : public cd::Component {
public:
    static constexpr const char* MenuScene = "1_Menu";
    static inline cd::StaticRef<SceneLoader> _instance;

    cd::Ref<UI::Windows::Loading> loadingWindow;
    cd::Ref<cd::GameObject> ageConsentPanel;

    // Asynchronous single load of the menu; when it lands, shows the age panel while the question
    // is unanswered, then hides the loading window. Shows no loading window itself.
    static void LoadMenu();
    // Reloads the active scene by name; hides the loading window when done.
    static void ReloadScene();
    // Leaves online play, shows the loading window and loads the scene; hides the window when done.
    static void Load(const std::string& sceneName);
    static void ShowLoadingWindow();
    static void HideLoadingWindow();

    // Bound to the age panel's two answers.
    void AgeConsentPanelAnswer(bool answer);

    // The answer buttons of the age panel; bound to AgeConsentPanelAnswer when the loader starts.
    cd::Ref<cd::Button> ageYesButton;
    cd::Ref<cd::Button> ageNoButton;

    void Awake() override;
    void Start() override;

    template <class V>
    void Reflect(V& v) {
        v("loadingWindow", loadingWindow);
        v("ageConsentPanel", ageConsentPanel);
        v("ageYesButton", ageYesButton);
        v("ageNoButton", ageNoButton);
    }

private:
    static void StartLoad(const std::string& sceneName, bool menu);

    bool duplicate_ = false;
};

}  // namespace Game
