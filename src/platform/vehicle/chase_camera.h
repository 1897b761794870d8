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
// A target that is a vehicle pulls the camera back and widens its view with speed (up to
// speedPullBack metres and speedWidening degrees at fullSpeed km/h), and the camera keeps out of
// solid colliders that stand between the target and its place: it comes forward to just short of
// the first one (that check has no smoothing, so it never swings through a wall).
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
    float speedPullBack = 2.5f;    // m further back at full speed
    float speedWidening = 12.0f;   // degrees wider at full speed
    float fullSpeed = 140.0f;      // km/h
    float clearance = 0.35f;       // m kept between the camera and a solid in its way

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
        v("speedPullBack", speedPullBack);
        v("speedWidening", speedWidening);
        v("fullSpeed", fullSpeed);
        v("clearance", clearance);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;
    void Follow(float blend);
    // The place on the line from `from` to `to` short of the first solid collider across it (the
    // target's own left out).
    glm::vec3 KeepClear(const glm::vec3& from, const glm::vec3& to) const;

    Ref<GameObject> target_;
    float speedShare_ = 0.0f;        // 0 .. 1 of full speed, smoothed as the camera is
    float baseFieldOfView_ = -1.0f;  // the camera's own, before widening
};

}  // namespace cd
