#pragma once

#include <type_traits>

#include "platform/core/game_object.h"

namespace cd {

class Camera;
class JsonReader;

// Follows a target from behind and above, late in every frame, after the target has moved. It
// looks at a point a little above the target. With followSharpness 0 it sits exactly at its place
// behind the target every frame; above 0 it closes that share of the gap per second
// (1 - e^(-sharpness * dt)), in game time, so it stands still while the game is paused.
//
// The active chase camera is the one enabled last (the player's camera); when that one is
// disabled or destroyed, the first active one in the loaded scenes.
class ChaseCamera : public Component {
public:
    ~ChaseCamera() override;

    float distance = 6.0f;         // behind the target, along its horizontal heading
    float height = 2.5f;           // above the target
    float lookAtHeight = 1.0f;     // the point looked at, above the target
    float followSharpness = 8.0f;  // per second; 0 snaps

    static ChaseCamera* Active();

    GameObject* targetObject() const { return target_.get(); }
    Transform* target() const;
    void SetTarget(Transform* target);
    // Puts the camera at its place behind the target now (after a teleport of the target).
    void SnapToTarget();
    // The Camera on the same object, if any.
    Camera* camera() const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("target", target_);
        v("distance", distance);
        v("height", height);
        v("lookAtHeight", lookAtHeight);
        v("followSharpness", followSharpness);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;
    void Follow(float blend);

    Ref<GameObject> target_;
};

}  // namespace cd
