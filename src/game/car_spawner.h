#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/static_ref.h"

namespace cd {
class Transform;
}

namespace Game {

// Creates the player's chosen car at its own pose before its first frame, hands it to the vehicle
// controller and marks it as the player's; two seconds later hides the loading window and raises
// Inited, then removes itself. Online play creates the cars itself, so there it does nothing.
class CarSpawner : public cd::Component {
public:
    // Before the track run controller, which reads `spawned` in its own first frame.
    static constexpr int ExecutionOrder = -100;
    static constexpr float kSetUpSeconds = 2.0f;

    static inline cd::StaticRef<CarSpawner> Instance;
    // Raised once per spawn, two seconds after the car was created.
    static inline cd::StaticEvent<> Inited;

    ~CarSpawner() override;

    cd::Ref<cd::GameObject> spawned;

    // Puts the car, then the player's camera, at the pose of the transform.
    void MoveCarAndCameraToTransform(cd::Transform* transform);

    void Start() override;

private:
    void Spawn();
    cd::Routine FinishSetUp();
};

}  // namespace Game
