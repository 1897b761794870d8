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
class WaypointWidget : public cd::Component {
public:
    static inline cd::StaticRef<WaypointWidget> Instance;

    ~WaypointWidget() override;

    cd::Ref<cd::GameObject> Target;           // the goal's object; may be absent
    cd::Ref<cd::GameObject> PlayerTransform;  // the player's car, refreshed every frame
    cd::Ref<cd::Image> icon;                  // scene-configured; placed in screen pixels
    cd::Ref<cd::Text> metersLabel;            // scene-configured
    cd::Ref<cd::Camera> _mainCamera;          // the vehicle controller's when absent

    // Shows the marker again if it was hidden, and aims it at the transform's object.
    void SetTarget(cd::Transform* newTarget);

    void Awake() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("icon", icon);
        v("metersLabel", metersLabel);
        v("_mainCamera", _mainCamera);
    }
};

}  // namespace UI
