/*
 * Switches between windows by type and keeps each one's object and canvas in step. ShowWindow
 * hides the current window, finds the next through GetWindow, records it, shows it and then raises
 * OnChange. Awake writes to the same cache that GetWindow reads, so a window that has woken is
 * found without a scene search.
 */
#include "ui/windows/window.h"

#include <map>
#include <stdexcept>

#include "localization/localizator.h"
#include "platform/core/app_static.h"
#include "platform/core/component_registry.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/static_ref.h"
#include "platform/device/culture.h"

namespace UI::Windows {
namespace {

cd::StaticRef<Window> g_currentWindow;
cd::AppStatic<std::map<WindowType, cd::Ref<Window>>> g_cachedWindows;

}  // namespace

CD_REGISTER_ACTION(Window, Show);
CD_REGISTER_ACTION(Window, Hide);

Window::~Window() = default;

cd::Canvas* Window::Canvas() {
    if (!canvas) canvas = GetComponent<cd::Canvas>();
    return canvas.get();
}

bool Window::IsShown() {
    cd::Canvas* c = Canvas();
    return gameObject()->activeInHierarchy() && c && c->isShown();
}

void Window::Show() {
    // Activation comes before the canvas: should it run Awake, that would switch the canvas off
    // again.
    gameObject()->SetActive(true);
    if (cd::Canvas* c = Canvas()) c->SetEnabled(true);
    OnShow();
}

void Window::Hide() {
    gameObject()->SetActive(false);
    if (cd::Canvas* c = Canvas()) c->SetEnabled(false);
    OnHide();
}

std::string Window::Title() const {
    return cd::Culture::Current().ToUpper(Localization::Localizator::GetString(ToString(WindowType())));
}

Window* Window::ShowWindow(UI::Windows::WindowType next) {
    // A window whose scene was unloaded reads as absent here, so there is nothing to hide.
    if (Window* current = g_currentWindow.get()) current->Hide();
    Window* w = GetWindow(next);
    if (!w) throw std::logic_error("no " + std::string(ToString(next)) + " window in the loaded scenes");
    // Recorded before Show, so code run from OnShow or OnChange already gets the new window from
    // CurrentWindow.
    g_currentWindow = w;
    w->Show();
    OnChange.Invoke(w);
    return w;
}

void Window::HideWindow(UI::Windows::WindowType next) {
    if (Window* w = GetWindow(next)) w->Hide();
}

Window* Window::GetWindow(UI::Windows::WindowType type) {
    auto& cache = g_cachedWindows.get();
    // A remembered null is returned here too, without another search, until a window of that type
    // runs Awake.
    if (auto it = cache.find(type); it != cache.end()) return it->second.get();
    Window* found = nullptr;
    for (Window* w : cd::SceneManager::FindObjectsOfType<Window>())
        if (w->WindowType() == type) {
            found = w;
            break;
        }
    cache[type] = found;
    return found;
}

Window* Window::CurrentWindow() { return g_currentWindow.get(); }

void Window::Awake() {
    g_cachedWindows.get()[WindowType()] = this;
    // Switches off just the canvas instead of calling Hide, so the object stays active and OnHide
    // does not run.
    if (WindowType() != UI::Windows::WindowType::Game)
        if (cd::Canvas* c = Canvas()) c->SetEnabled(false);
}

}  // namespace UI::Windows
