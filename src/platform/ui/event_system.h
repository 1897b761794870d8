#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <vector>

#include "platform/ui/rect_transform.h"

namespace cd {

class Button;
class Component;
class DragArea;
class GameObject;
class Graphic;
class Slider;

// Where the player's pointer lands on the interface: the one path that a finger on the phone,
// a mouse click of the desktop window and a scripted tap all take. Positions are screen pixels
// from the bottom-left corner.
//
// What is drawn where: the root canvases, lowest sortingOrder first, each drawing its shown
// graphics depth first (a parent before its children, earlier siblings first). A pointer lands
// on the last-drawn shown raycast target whose rectangle holds the point and goes to the first
// handler (button, slider, drag area) on that object or above it. So a hidden button takes no
// tap, and neither does one covered by a pop-up: the pop-up takes it. A page scroll view shows
// what lies below it only inside its own rectangle, so that is also where it can be hit.
class EventSystem {
public:
    // A shown widget (a graphic or a slider) in draw order, with the rectangle it is seen through
    // when it lies in a scroll view.
    struct Widget {
        Component* widget;
        std::optional<Rect> clip;
    };
    // Every shown widget of the loaded scenes, in the order they are drawn.
    static std::vector<Widget> Widgets();

    // The object's rectangle on the screen: its RectTransform about its world position, scaled by
    // its world scale; without one, that of the nearest parent that has one; the whole screen when
    // none has.
    static Rect ScreenRect(const GameObject& go);
    static glm::vec2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }
    static bool Contains(const Rect& r, glm::vec2 p) {
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    }

    // Every shown graphic of the loaded scenes, in the order they are drawn.
    static std::vector<Graphic*> DrawOrder();
    // Shown, with its centre on the screen and under no image drawn after it (one with any
    // opacity). `order` is DrawOrder(), taken once for a whole screen.
    static bool IsVisible(const Graphic& graphic, const std::vector<Graphic*>& order);

    // The topmost shown raycast target under the point, or null.
    static Graphic* Raycast(glm::vec2 point);

    struct TapResult {
        GameObject* hit = nullptr;  // what the pointer landed on
        Button* button = nullptr;   // the button that handled it, if one did
        bool clicked = false;       // the button was interactable and raised its click
    };
    // A press and release at the point. A failing click listener is logged, as a failing
    // callback is; the tap still counts as delivered.
    static TapResult Tap(glm::vec2 point);
    // A press on a slider sets its value by where the point lies along it (left = minimum).
    // Returns the slider, or null when the point lands on none.
    static Slider* PressSlider(glm::vec2 point);
    // A drag that starts at the point and moves by delta in `moves` equal steps. Returns the
    // drag area that took it, or null.
    static DragArea* Drag(glm::vec2 from, glm::vec2 delta, int moves = 4);

    // The button, or drag area, that a pointer at the point reaches, or null.
    static Button* ButtonAt(glm::vec2 point);
    static DragArea* DragAreaAt(glm::vec2 point);

    // Pointers held on the interface, each by its own id (the mouse, every finger, a scripted
    // press), so a thumb can hold the throttle while the other steers. A press lands as a tap
    // does and holds the button it reaches (Button::pressed) while the pointer stays over it;
    // lifting it over that button is its tap. A press on a slider sets it and the slider follows
    // the pointer; a press that moves a few pixels over a drag area becomes its drag, and then
    // holds and taps nothing. A new press of a pointer that is down lifts it first, without a tap.
    using PointerId = int64_t;
    static constexpr PointerId kMouse = -1;
    static void PointerDown(PointerId pointer, glm::vec2 point);
    static void PointerMove(PointerId pointer, glm::vec2 point);
    // The tap the release made, if any (nothing hit when it made none).
    static TapResult PointerUp(PointerId pointer, glm::vec2 point);
    // Lets go of every pointer with no tap: the window lost the focus, or the fingers were taken.
    static void CancelPointers();
    static bool IsPointerDown(PointerId pointer);
    // The button the pointer holds now, or null.
    static Button* HeldButton(PointerId pointer);

private:
    struct Held;
    static std::map<PointerId, Held>& Pointers();
    // Counts the pointer on the button (or off it) when `over` changes to `now`.
    static void Hold(Button* button, bool& over, bool now);
    // Lets go of what the pointer holds: its button, its drag.
    static void LetGo(Held& held);
};

}  // namespace cd
