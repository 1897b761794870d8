#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/core/static_ref.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace UI {

// The icon of the driving interface that shows where the current goal lies: the target projected
// onto the screen and kept inside its edges, dropped to the bottom edge when the target is behind,
// with the distance from the player's car in whole metres. Its owners set the target every frame.
//
// A point behind the camera projects mirrored through the screen's centre (the projection divides
// by a negative depth), so its x is mirrored back before it is clamped: a goal behind on the left
// is marked on the left. While the goal is in view the icon stands above it, its foot where
// `heightAbove` metres over the target project, so it never covers the gate it marks; the distance
// line sits under the icon, or over it on the bottom edge, and always wholly on the screen. The
// top `topMargin` reference pixels are the race's counters': a goal so near that its icon would
// stand there fills the view and is not marked. While the game stands frozen (the pause, the
// finish panel) the marker is hidden too, where it would only cover the panels. A goal behind
// goes to the bottom edge, `bottomMargin` reference pixels up, above the driving controls.
class WaypointWidget : public cd::Component {
public:
    static inline cd::StaticRef<WaypointWidget> Instance;

    ~WaypointWidget() override;

    cd::Ref<cd::GameObject> Target;           // the goal's object; may be absent
    cd::Ref<cd::GameObject> PlayerTransform;  // the player's car, refreshed every frame
    cd::Ref<cd::Image> icon;                  // scene-configured; placed in screen pixels
    cd::Ref<cd::Text> metersLabel;            // scene-configured
    cd::Ref<cd::Camera> _mainCamera;          // the vehicle controller's when absent
    float heightAbove = 0.0f;                 // m over the target that the icon stands on; scene-configured
    float topMargin = 0.0f;                   // reference pixels at the top never marked in; scene-configured
    float bottomMargin = 0.0f;                // reference pixels the bottom edge stands above; scene-configured

    // Shows the marker again if it was hidden, and aims it at the transform's object.
    void SetTarget(cd::Transform* newTarget);

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("icon", icon);
        v("metersLabel", metersLabel);
        v("_mainCamera", _mainCamera);
        v("heightAbove", heightAbove);
        v("topMargin", topMargin);
        v("bottomMargin", bottomMargin);
    }

private:
    // Shows or hides the icon and its distance line.
    void Show(bool shown);
    // Puts the distance line under the icon at (x, y), h high, over it on the bottom edge or when
    // there is no room below, slid sideways as far as it must to stay on a W-wide screen.
    void PlaceLabel(float x, float y, float h, float W, bool onBottomEdge);
};

}  // namespace UI
