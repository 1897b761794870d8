#pragma once

#include "game/collectable_object.h"
#include "platform/core/ref.h"
#include "platform/render/animator.h"
#include "platform/render/color.h"
#include "platform/render/mesh_renderer.h"

namespace cd {
class VehicleAiDriver;
}

namespace Game {

// A speed camera: passing it at or above its speed opens it once (flag, total, 100 money) and
// flashes and releases its pursuer on every such pass; passing below it raises OnTooSlow. A passed camera
// stays in the scene, shown open.
class SpeedCam : public CollectableObject {
public:
    static constexpr int IsOpen = cd::Animator::StringToHash("IsOpen");
    static constexpr int FlashTrigger = cd::Animator::StringToHash("flash");

    static inline cd::StaticEvent<SpeedCam*> OnTooSlow;
    // Raised on every pass at or above the speed, before a first pass's collection: the camera
    // flashes at every car it catches.
    static inline cd::StaticEvent<SpeedCam*> OnFlash;

    ~SpeedCam() override;

    // Scene-configured: the minimum speed, in the unit the car reports (km/h), and the animator
    // whose "IsOpen" shows the camera passed.
    float speed = 0.0f;
    cd::Ref<cd::Animator> anim;
    // Optional: the flash lamp's animator, whose "flash" fires at every pass at or above the
    // speed (the lamp's clip lights it for a moment).
    cd::Ref<cd::Animator> flash;
    // Optional: a lamp that shows the camera passed, in its own copy of its material: the scene's
    // colour while closed, openColor once open.
    cd::Ref<cd::MeshRenderer> lamp;
    cd::Color openColor{0.2f, 0.85f, 0.3f, 1.0f};
    // The pursuing car placed under the camera; found when the camera is created.
    cd::Ref<cd::VehicleAiDriver> interceptor;

    float Speed() const { return speed; }
    Game::CollectableType CollectableType() const override { return Game::CollectableType::Cam; }

    void Awake() override;
    void OnTriggerEnter(cd::Collider& other) override;

    template <class V>
    void Reflect(V& v) {
        v("speed", speed);
        v("anim", anim);
        v("flash", flash);
        v("lamp", lamp);
        v("openColor", openColor);
    }

private:
    cd::VehicleAiDriver* FindInterceptor() const;
    void ShowOpen(bool open);
};

}  // namespace Game
