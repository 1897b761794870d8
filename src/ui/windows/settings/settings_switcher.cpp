/*
 * Runs the rows of the settings window over stored option indices. Each component's Awake hands
 * its key and option names to Init, which reads the stored index, binds the buttons and shows the
 * option. The arrows change only currentOption; Apply writes it and raises OnApply, where the
 * language, music and quality rows put it into effect. Those rows subscribe before Init, since
 * Init itself may call Apply.
 */
#include "ui/windows/settings/settings_switcher.h"

#include <algorithm>

#include "audio/music_player.h"
#include "localization/localization_table.h"
#include "localization/localizator.h"
#include "platform/core/component_registry.h"
#include "platform/device/culture.h"
#include "platform/io/preferences.h"
#include "platform/render/quality_settings.h"

namespace UI::Windows::Settings {

CD_REGISTER_COMPONENT(HumansSwitcher);
CD_REGISTER_COMPONENT(LangSwitcher);
CD_REGISTER_COMPONENT(MusicSwitcher);
CD_REGISTER_COMPONENT(QualitySwitcher);
CD_REGISTER_COMPONENT(SoundSwitcher);

namespace {

const std::vector<std::string> kOffOn = {"Off", "On"};

// The on/off rows start out on: their key is written as 1 before the row reads it.
void DefaultToOn(const char* key) {
    // Reading with -1 as the fallback tells an absent key from a stored 0, so a player's Off is
    // kept.
    if (cd::Preferences::GetInt(key, -1) == -1) cd::Preferences::SetInt(key, 1);
}

}  // namespace

int SettingsSwitcher::Nearest(int index) const {
    // Without this return, clamp would get an upper bound of -1 below its lower bound of 0, which
    // is undefined. With three options, 7 becomes 2 and -4 becomes 0.
    if (options.empty()) return 0;
    return std::clamp(index, 0, static_cast<int>(options.size()) - 1);
}

void SettingsSwitcher::Init(cd::Component* owner, std::string k, std::vector<std::string> opts, Repair repair) {
    key = std::move(k);
    options = std::move(opts);
    int stored = cd::Preferences::GetInt(key, 0);
    currentOption = Nearest(stored);
    if (left) left->onClick.Subscribe(owner, [this] { Left(); });
    if (right) right->onClick.Subscribe(owner, [this] { Right(); });
    if (apply) apply->onClick.Subscribe(owner, [this] { Apply(); });
    UpdateInfo();
    // An empty list leaves the stored index untouched. Otherwise a stored 5 among three options
    // has become 2 and is written back.
    if (currentOption == stored || options.empty()) return;
    if (repair == Repair::StoreAndApply)
        Apply();
    else
        cd::Preferences::SetInt(key, currentOption);
}

void SettingsSwitcher::UpdateInfo() {
    if (!text) return;
    if (options.empty()) {
        text->SetText("");
        return;
    }
    text->SetText(cd::Culture::Current().ToUpper(Localization::Localizator::GetString(options[currentOption])));
}

void SettingsSwitcher::Left() {
    if (options.empty()) return;
    // Wraps round: with three options, 0 steps to 2.
    currentOption = currentOption - 1 < 0 ? static_cast<int>(options.size()) - 1 : currentOption - 1;
    UpdateInfo();
}

void SettingsSwitcher::Right() {
    if (options.empty()) return;
    currentOption = currentOption + 1 >= static_cast<int>(options.size()) ? 0 : currentOption + 1;
    UpdateInfo();
}

void SettingsSwitcher::SetOption(int index) {
    currentOption = Nearest(index);
    UpdateInfo();
}

void SettingsSwitcher::Apply() {
    if (options.empty()) return;  // nothing to choose, nothing to store
    // Stored before the event, so a listener that reads the key finds the new index.
    cd::Preferences::SetInt(key, currentOption);
    if (!OnApply.Empty()) OnApply.Invoke(currentOption);
}

// A row shows a localised option name, so it follows a switch of language at once.
void SwitcherComponent::OnEnable() {
    Localization::Localizator::OnLanguageChange.Subscribe(this, [this] { settingsSwitcher.UpdateInfo(); });
}

void SwitcherComponent::OnDisable() { Localization::Localizator::OnLanguageChange.Unsubscribe(this); }

void HumansSwitcher::Awake() { settingsSwitcher.Init(this, Key, kOffOn); }

void LangSwitcher::Awake() {
    std::vector<std::string> names;
    for (auto& table : Localization::LocalizationTable::LoadAll()) names.emplace_back(cd::ToString(table->Language()));
    settingsSwitcher.OnApply.Subscribe(this, [this](int index) {
        // The option names were made from the tables' languages, so the chosen name is parsed back
        // into one. A name that does not parse, or the language already in use, changes nothing.
        auto language = cd::ParseSystemLanguage(settingsSwitcher.options.at(index));
        if (language && *language != Localization::Localizator::CurrentLanguage())
            Localization::Localizator::SetLanguage(*language);
    });
    // The language at start is the device's (the start-up sequence chooses it); a damaged index
    // must not switch it.
    settingsSwitcher.Init(this, Key, std::move(names), SettingsSwitcher::Repair::StoreOnly);
}

void MusicSwitcher::Awake() {
    // Must precede Init, which reads a missing key as 0, the Off entry.
    DefaultToOn(Key);
    settingsSwitcher.OnApply.Subscribe(this, [](int i) { ::Game::MusicPlayer::SetIsPlaying(i == 1); });
    settingsSwitcher.Init(this, Key, kOffOn);
}

void QualitySwitcher::Awake() {
    settingsSwitcher.OnApply.Subscribe(this, [](int i) { cd::QualitySettings::SetQualityLevel(i, true); });
    settingsSwitcher.Init(this, Key, cd::QualitySettings::names());
}

// No OnApply listener here: applying this row only stores the index.
void SoundSwitcher::Awake() {
    DefaultToOn(Key);
    settingsSwitcher.Init(this, Key, kOffOn);
}

}  // namespace UI::Windows::Settings
