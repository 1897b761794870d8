#pragma once

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/ref.h"
#include "platform/render/camera.h"
#include "platform/ui/drag_area.h"

// On a drag surface (a DragArea on the same object): each drag turns the camera's object about the
// vertical world axis through the pivot, by the drag's horizontal pixels times `speed` degrees.
class RotateCamera : public cd::Component {
public:
    ~RotateCamera() override;

    cd::Ref<cd::Camera> camera;
    cd::Ref<cd::GameObject> pivot;
    float speed = 0.0f;  // degrees per pixel

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDrag(const glm::vec2& deltaPixels);

    template <class V>
    void Reflect(V& v) {
        v("camera", camera);
        v("pivot", pivot);
        v("speed", speed);
    }

private:
    void Listen();

    cd::Ref<cd::DragArea> area_;
};
