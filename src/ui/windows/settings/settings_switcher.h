#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace UI::Windows::Settings {

// One row of the settings window: arrows step through the options, the text shows the current
// one (localised, upper case), and only apply stores its index in the preferences and announces it.
class SettingsSwitcher {
public:
    std::string key;
    std::vector<std::string> options;  // option names, which are localisation keys
    cd::Ref<cd::Text> text;            // scene-configured
    cd::Ref<cd::Button> left;          // scene-configured
    cd::Ref<cd::Button> right;         // scene-configured
    cd::Ref<cd::Button> apply;         // scene-configured
    cd::Event<int> OnApply;
    std::int32_t currentOption = 0;

    // What becomes of a stored index outside the options (the languages or quality levels
    // changed, or a damaged store): the nearest option is shown and written back, and put in
    // effect too unless the row says otherwise.
    enum class Repair { StoreAndApply, StoreOnly };

    // Reads the stored index (0 when absent) and binds the buttons, with `owner` as their
    // listener; a stored index outside the options is repaired as `repair` says.
    void Init(cd::Component* owner, std::string key, std::vector<std::string> options,
              Repair repair = Repair::StoreAndApply);
    // Shows the option without storing it; an index outside the options takes the nearest one.
    void SetOption(int index);
    // Stores the current option under the key and raises OnApply with it.
    void Apply();
    void Left();
    void Right();
    // The row's text in the current language.
    void UpdateInfo();

    template <class V>
    void Reflect(V& v) {
        v("text", text);
        v("left", left);
        v("right", right);
        v("apply", apply);
    }

private:
    int Nearest(int index) const;
};

// What the five setting components share: their row, kept in the current language.
class SwitcherComponent : public cd::Component {
public:
    SettingsSwitcher settingsSwitcher;  // scene-configured

    void OnEnable() override;
    void OnDisable() override;

    template <class V>
    void Reflect(V& v) {
        v("settingsSwitcher", settingsSwitcher);
    }
};

// Pedestrians in the city scenes: "sHumans", read by the traffic kit every frame.
class HumansSwitcher : public SwitcherComponent {
public:
    static constexpr const char* Key = "sHumans";
    void Awake() override;
};

// The game's language, one option per localisation table of the built-in resources.
class LangSwitcher : public SwitcherComponent {
public:
    static constexpr const char* Key = "sLang";
    void Awake() override;
};

// Background music on or off; the music player's own flag.
class MusicSwitcher : public SwitcherComponent {
public:
    static constexpr const char* Key = "MusicPlayer.IsPlaying";
    void Awake() override;
};

// The graphics quality level, by the engine's level names.
class QualitySwitcher : public SwitcherComponent {
public:
    static constexpr const char* Key = "sQuality";
    void Awake() override;
};

// Game sound on or off; applied every frame by SoundVolume.
class SoundSwitcher : public SwitcherComponent {
public:
    static constexpr const char* Key = "SoundVolume";
    void Awake() override;
};

}  // namespace UI::Windows::Settings
