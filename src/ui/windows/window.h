#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/ui/canvas.h"
#include "ui/windows/window_type.h"

namespace UI::Windows {

// Base of every window: the menu's screens and the in-game window. One window is shown at a time;
// windows open one another by type through a cache that outlives scene loads, never by reference.
// A window is shown exactly while its object is active and its canvas enabled.
class Window : public cd::Component {
public:
    ~Window() override;

    // The window's canvas; when the scene leaves it empty, the canvas on the window's own object.
    cd::Ref<cd::Canvas> canvas;

    // Raised after a window was shown, with that window.
    static inline cd::StaticEvent<Window*> OnChange;

    // Hides the current window (unless its scene is gone), shows the window of the type, makes it
    // current and raises OnChange. Showing the current window hides and shows it again. Throws
    // std::logic_error when no loaded scene holds a window of the type.
    static Window* ShowWindow(UI::Windows::WindowType nextWindowType);
    // Hides the window of the type; the current window stays what it was.
    static void HideWindow(UI::Windows::WindowType nextWindowType);
    // The window of the type, or null: from the cache, else the first active one of the loaded
    // scenes, remembered (also when there is none).
    static Window* GetWindow(UI::Windows::WindowType type);
    // The window shown last, or null.
    static Window* CurrentWindow();

    virtual UI::Windows::WindowType WindowType() const = 0;
    void Show();
    void Hide();
    // The localised name of the window type, upper case.
    std::string Title() const;
    cd::Canvas* Canvas();
    // The object is active and the canvas enabled.
    bool IsShown();

    // Registers the window under its type; every window but the in-game one starts hidden.
    // A subclass that overrides it runs this first.
    void Awake() override;

    template <class V>
    void Reflect(V& v) {
        v("canvas", canvas);
    }

protected:
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;
};

}  // namespace UI::Windows
