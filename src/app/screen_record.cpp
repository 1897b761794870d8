/*
 * Reads the live scene objects and tells which windows, pop-ups and texts are on the screen at the
 * moment of the call. Pop-ups come from one table of names and predicates, which the full capture
 * and the lookups by name share, so an entry added while running counts for both. Answers are not
 * kept: a later call walks the scenes and runs the predicates again. Texts are judged against the
 * draw order, so they come out bottom to top.
 */
#include "app/screen_record.h"

#include <fmt/format.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/text.h"
#include "scene_flow/scene_loader.h"
#include "ui/windows/game.h"
#include "ui/windows/loading.h"
#include "ui/windows/reward_popup.h"
#include "ui/windows/shop/shop_pop_up.h"
#include "ui/windows/window.h"

namespace cd::app {
namespace {

struct PopUp {
    std::string name;
    std::function<bool()> shown;
};

bool Active(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

// Both states need the pause panel to be active; the icons inside it mean the pause itself, the
// exit panel the question whether to leave.
bool GameOverlay(bool confirmation) {
    auto& game = UI::Windows::Game::Instance;
    if (!game || !game->IsShown() || !Active(game->pausePanel)) return false;
    return confirmation ? Active(game->exitPanel) : Active(game->exitIcons);
}

// Built on the first call, so AddPopUp does not depend on the order in which other static objects
// are set up. The list is handed out by reference because AddPopUp edits it in place, and its
// order is the order in a record.
std::vector<PopUp>& PopUps() {
    static std::vector<PopUp> list = {
        {"Loading",
         [] {
             auto& loader = Game::SceneLoader::_instance;
             return loader && loader->loadingWindow && loader->loadingWindow->IsShown();
         }},
        {"AgeQuestion",
         [] {
             auto& loader = Game::SceneLoader::_instance;
             return loader && Active(loader->ageConsentPanel);
         }},
        {"ShopPopUp", [] { return UI::Windows::Shop::ShopPopUp::IsShown(); }},
        {"Pause", [] { return GameOverlay(false); }},
        {"ExitConfirmation", [] { return GameOverlay(true); }},
        {"RewardPopup",
         [] {
             // A popup object can exist in the scene while its canvas hides it, so finding one is
             // not enough; the first that is not hidden settles it.
             for (auto* popup : SceneManager::FindObjectsOfType<UI::Windows::RewardPopup>())
                 if (!Canvas::HiddenAt(popup->gameObject())) return true;
             return false;
         }},
    };
    return list;
}

// The JSON dump escapes quotes and line breaks inside a text, which keeps Describe on one line.
std::string Quoted(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + nlohmann::json(items[i]).dump();
    return out;
}

std::string Plain(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out;
}

}  // namespace

ScreenRecord ScreenRecord::Capture() {
    ScreenRecord r;
    for (auto* w : SceneManager::FindObjectsOfType<UI::Windows::Window>())
        if (w->IsShown()) r.windows.emplace_back(UI::Windows::ToString(w->WindowType()));
    for (auto& p : PopUps())
        if (p.shown()) r.popups.push_back(p.name);
    // The draw order is worked out once and handed to each visibility check, which needs the whole
    // list to judge a single text.
    std::vector<Graphic*> order = EventSystem::DrawOrder();
    for (Graphic* g : order)
        if (auto* t = dynamic_cast<Text*>(g); t && !t->text().empty() && EventSystem::IsVisible(*t, order))
            r.texts.push_back(t->text());
    return r;
}

nlohmann::json ScreenRecord::ToJson() const { return {{"windows", windows}, {"popups", popups}, {"texts", texts}}; }

std::string ScreenRecord::Describe() const {
    return fmt::format("windows [{}], pop-ups [{}], texts [{}]", Plain(windows), Plain(popups), Quoted(texts));
}

// A name already in the table gets the new predicate and keeps its place, so names stay unique and
// the order of a record does not shift.
void ScreenRecord::AddPopUp(const std::string& name, std::function<bool()> shown) {
    for (auto& p : PopUps())
        if (p.name == name) {
            p.shown = std::move(shown);
            return;
        }
    PopUps().push_back({name, std::move(shown)});
}

// An unknown name gives false, just like a pop-up that is not shown; IsKnownPopUp tells the two
// apart.
bool ScreenRecord::IsPopUpShown(const std::string& name) {
    for (auto& p : PopUps())
        if (p.name == name) return p.shown();
    return false;
}

bool ScreenRecord::IsKnownPopUp(const std::string& name) {
    for (auto& p : PopUps())
        if (p.name == name) return true;
    return false;
}

bool ScreenRecord::IsWindowShown(const std::string& name) {
    for (auto* w : SceneManager::FindObjectsOfType<UI::Windows::Window>())
        if (w->IsShown() && UI::Windows::ToString(w->WindowType()) == name) return true;
    return false;
}

// The comparison is for the whole text, not a part of it. ScriptedPlayer::Tap takes the last
// element as the topmost, so the draw order must be kept.
std::vector<Text*> ScreenRecord::VisibleTexts(const std::string& text) {
    std::vector<Text*> out;
    std::vector<Graphic*> order = EventSystem::DrawOrder();
    for (Graphic* g : order)
        if (auto* t = dynamic_cast<Text*>(g); t && t->text() == text && EventSystem::IsVisible(*t, order))
            out.push_back(t);
    return out;
}

GameObject* ScreenRecord::FindPath(const std::string& path) {
    Engine& engine = Engine::Current();
    // An object already marked for destruction counts as absent, and the search goes on in the
    // next scene. The persistent scene comes last, so a path found in both gives the loaded
    // scene's object.
    auto look = [&](Scene& s) -> GameObject* {
        GameObject* go = s.Find(path);
        return go && !go->destroyRequested() ? go : nullptr;
    };
    for (auto& s : engine.scenes())
        if (GameObject* go = look(*s)) return go;
    return look(*engine.persistentScene());
}

}  // namespace cd::app
