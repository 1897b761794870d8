#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace cd {

class GameObject;
class JsonReader;
class VehicleCar;

// Drives the VehicleCar on its own object along a list of points (scene objects; their current
// positions count). It steers toward the next point, holds cruiseSpeed (slower in sharp turns),
// counts a point as passed within reachRadius (measured on the horizontal plane) and then heads
// for the one after; after the last point it starts over when loop is set, otherwise it brakes
// and stays. Points that were destroyed are skipped.
//
// It sets the car's input in its fixed step, before the car's. Disabled, it leaves the car
// braking, so a pursuer that waits stands still.
class VehicleAiDriver : public Component {
public:
    static constexpr int ExecutionOrder = -100;

    ~VehicleAiDriver() override;

    std::vector<Ref<GameObject>> waypoints;  // scene-configured
    float reachRadius = 5.0f;                // m
    float cruiseSpeed = 50.0f;               // km/h
    bool loop = true;

    // Raised with the index of each point as it is passed.
    Event<size_t> onPointReached;

    // A new route, heading first for the point at startIndex.
    void SetWaypoints(std::vector<GameObject*> points, size_t startIndex = 0);
    // The index of the point it heads for.
    size_t currentIndex() const { return index_; }
    // True once a route without loop has been driven to its end.
    bool finished() const { return finished_; }
    VehicleCar* car() const;

    void OnDisable() override;
    void FixedUpdate() override;

    template <class V>
    void Reflect(V& v) {
        v("waypoints", waypoints);
        v("reachRadius", reachRadius);
        v("cruiseSpeed", cruiseSpeed);
        v("loop", loop);
        if constexpr (std::is_same_v<V, JsonReader>) CheckRead();
    }

private:
    void CheckRead() const;
    GameObject* Advance();

    size_t index_ = 0;
    bool finished_ = false;
};

}  // namespace cd
