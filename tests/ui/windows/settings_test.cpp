/*
 * Plays the settings window as a user would: it taps a row's arrows and Apply button, then
 * compares the text on the row with the stored preferences and with the live audio, quality and
 * language state. Arrows only move the choice shown on a row, while Apply stores its index and
 * puts it in effect, so the checks fall on both sides of that tap. The stored values are indices
 * into a row's options, and the tests read them back with defaults that no option uses.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/music_player.h"
#include "platform/audio/audio_listener.h"
#include "platform/render/quality_settings.h"
#include "platform/ui/event_system.h"
#include "ui/windows/menu_fixture.h"
#include "ui/windows/settings/settings_switcher.h"

namespace cd::test {
namespace {

using Localization::Localizator;

class SettingsRows : public MenuTest {
protected:
    static constexpr const char* kRows = "MenuCanvas/Windows/Settings/Rows/";

    // Each test calls this itself, so preferences written before the call are already in place
    // when the menu loads and the window opens.
    void OpenSettings() {
        LoadMenu();
        UI::Windows::Window::ShowWindow(UI::Windows::WindowType::Settings);
    }
    static std::string Row(const std::string& row) { return TextAt(std::string(kRows) + row + "/Value"); }
    // Taps the centre of the button as drawn, and returns whether a button took the tap. The row
    // and button must exist, because the object is dereferenced unchecked.
    static bool Press(const std::string& row, const std::string& button) {
        GameObject* go = At(std::string(kRows) + row + "/" + button);
        return EventSystem::Tap(EventSystem::Centre(EventSystem::ScreenRect(*go))).clicked;
    }
};

TEST_F(SettingsRows, AFirstStartShowsMusicAndSoundOnPedestriansOffTheFirstLevelAndLanguage) {
    OpenSettings();
    EXPECT_EQ(Row("Music"), "ON");
    EXPECT_EQ(Row("Sound"), "ON");
    EXPECT_EQ(Row("Pedestrians"), "OFF");
    EXPECT_EQ(Row("Quality"), "LOW");
    EXPECT_EQ(Row("Language"), "ENGLISH");
    // The default of -1 is neither on nor off, so a key that was never written fails the check.
    EXPECT_EQ(Preferences::GetInt("MusicPlayer.IsPlaying", -1), 1);
    EXPECT_EQ(Preferences::GetInt("SoundVolume", -1), 1);
    EXPECT_FALSE(Preferences::HasKey("sHumans")) << "only the on/off rows of sound and music are written";
    EXPECT_FALSE(Preferences::HasKey("sQuality"));
}

TEST_F(SettingsRows, ArrowsWrapBothWaysAndOnlyApplyStores) {
    OpenSettings();
    EXPECT_TRUE(Press("Quality", "Left"));
    EXPECT_EQ(Row("Quality"), "HIGH") << "left from the first wraps to the last";
    EXPECT_TRUE(Press("Quality", "Right"));
    EXPECT_EQ(Row("Quality"), "LOW") << "right from the last wraps to the first";
    // Moves from index 0 to index 1, the value that Apply stores below.
    Press("Quality", "Right");
    EXPECT_FALSE(Preferences::HasKey("sQuality")) << "browsing stores nothing";
    // Taken before Apply, so the last check can show that the level was not 1 already.
    int before = QualitySettings::GetQualityLevel();
    Press("Quality", "Apply");
    EXPECT_EQ(Preferences::GetInt("sQuality", -1), 1);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_NE(before, 1);
}

TEST_F(SettingsRows, TheLanguageIsSwitchedOnlyWhenItDiffers) {
    OpenSettings();
    int switches = 0;
    // Subscribed once the window is open, so only switches caused by the taps below are counted.
    Localizator::OnLanguageChange.SubscribeUnowned([&] { ++switches; });
    Press("Language", "Apply");
    EXPECT_EQ(Preferences::GetInt("sLang", -1), 0);
    EXPECT_EQ(switches, 0) << "English is in use already";
    Press("Language", "Right");
    Press("Language", "Apply");
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::Russian);
    EXPECT_EQ(Row("Language"), "РУССКИЙ");
    EXPECT_EQ(Row("Sound"), "ВКЛ") << "the rows follow the language";
    EXPECT_EQ(TextAt("Navigation/Title"), "НАСТРОЙКИ");
}

TEST_F(SettingsRows, SoundOffSilencesTheGameInTheNextFrameAndMusicOffPausesTheTrack) {
    OpenSettings();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    Press("Sound", "Left");
    Press("Sound", "Apply");
    EXPECT_EQ(Preferences::GetInt("SoundVolume", -1), 0);
    // The preference is stored at the tap, but the listener's volume is checked only after a frame
    // has run.
    engine.Step();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
    Press("Sound", "Right");
    Press("Sound", "Apply");
    engine.Step();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);

    auto& source = Game::MusicPlayer::Instance->source;
    ASSERT_TRUE(source && source->isPlaying()) << "the menu plays music";
    Press("Music", "Left");
    Press("Music", "Apply");
    EXPECT_TRUE(source->isPaused());
    EXPECT_FALSE(Game::MusicPlayer::IsPlaying());
}

struct StoredCase {
    const char* key;
    int stored;
    int shownIndex;
    const char* row;
    const char* shown;
};

// The nearest option is shown and written back. The top quality level is put in effect; the
// language is not: the device's language, chosen at start, stays.
TEST_F(SettingsRows, AStoredIndexOutsideTheOptionsBecomesTheNearestShownAndWrittenBackButSwitchesNoLanguage) {
    // With two languages 5 becomes 1, with three quality levels 40 becomes 2, and -3 becomes 0.
    const StoredCase cases[] = {{"sLang", 5, 1, "Language", "РУССКИЙ"},
                                {"sQuality", 40, 2, "Quality", "HIGH"},
                                {"sHumans", -3, 0, "Pedestrians", "OFF"}};
    for (const StoredCase& c : cases) Preferences::SetInt(c.key, c.stored);
    // Starts from the lowest level, so reading 2 afterwards shows that the stored choice was put
    // in effect.
    QualitySettings::SetQualityLevel(0);
    OpenSettings();
    EXPECT_EQ(Localizator::CurrentLanguage(), SystemLanguage::English);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    for (const StoredCase& c : cases) {
        EXPECT_EQ(Preferences::GetInt(c.key, -9), c.shownIndex) << c.key;
        EXPECT_EQ(Row(c.row), c.shown) << c.key;
    }
}

}  // namespace
}  // namespace cd::test
