#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace cd {
class GameObject;
class Text;
}  // namespace cd

namespace cd::app {

// What a person sees on the screen at one moment: the windows shown (by their WindowType names),
// the pop-ups over them, and every visible text in the order it is drawn.
struct ScreenRecord {
    std::vector<std::string> windows;
    std::vector<std::string> popups;
    std::vector<std::string> texts;

    static ScreenRecord Capture();
    nlohmann::json ToJson() const;
    // One line: windows [Garage], pop-ups [], texts ["GARAGE", "100"].
    std::string Describe() const;

    // Pop-ups the record knows by name, in the order listed: Loading, AgeQuestion, ShopPopUp, Pause,
    // ExitConfirmation, RewardPopup. Later screens add theirs.
    static void AddPopUp(const std::string& name, std::function<bool()> shown);
    static bool IsPopUpShown(const std::string& name);
    static bool IsKnownPopUp(const std::string& name);
    static bool IsWindowShown(const std::string& name);

    // Visible texts equal to the text, topmost last.
    static std::vector<cd::Text*> VisibleTexts(const std::string& text);
    // The live object at a path from a scene root ("Navigation/Sections/Shop") in the loaded
    // scenes, or null.
    static cd::GameObject* FindPath(const std::string& path);
};

}  // namespace cd::app
